#pragma once

// A backup's text made and read a piece at a time, so that neither the file
// nor a JSON tree of the whole store is ever held in memory. Internal to the
// backup service; its tests and benchmark use it.

#include "services/billing_store/billing_backup_service.h"
#include "utils/atomic_file.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace billing_backup_service::detail {

// A backup's writing was stopped on request, before it was complete.
class BackupStopped : public std::runtime_error
{
public:
    BackupStopped() : std::runtime_error("the backup was stopped") {}
};

// The backup text of `snapshot` handed to `sink` in order, exactly the text
// of the payload indented with two spaces. Records are formatted in batches
// on several threads and handed over in their order; only a few batches are
// held at once. When `stop` turns true the writing ends between two batches
// with BackupStopped.
void writePayload(const BillingStoreSnapshot& snapshot, std::string_view source, const BillingDateTime& generatedAt,
                  const atomic_file::FileSink& sink, const std::atomic<bool>* stop = nullptr);

// Where a backup's text is read from, a piece at a time.
class BackupTextSource
{
public:
    virtual ~BackupTextSource() = default;
    // Up to `size` further bytes into `into`; 0 at the end. Raises a read
    // failure.
    virtual std::size_t read(char* into, std::size_t size) = 0;
};

class BackupTextOfString : public BackupTextSource
{
public:
    explicit BackupTextOfString(std::string_view text) : text_(text) {}
    std::size_t read(char* into, std::size_t size) override;

private:
    std::string_view text_;
};

class BackupTextOfFile : public BackupTextSource
{
public:
    // Raises a filesystem_error when the file cannot be opened.
    explicit BackupTextOfFile(const std::filesystem::path& path);
    ~BackupTextOfFile() override;
    std::size_t read(char* into, std::size_t size) override;

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

// A refusal that the reference reader, the whole text read as one tree,
// would word otherwise: text it refuses too (the message says what is wrong
// and where, and that nothing was changed), or text that holds no object. A
// caller may read a small text whole for the reference reader's words.
class BackupTextRefused : public BillingBackupFormatError
{
public:
    using BillingBackupFormatError::BillingBackupFormatError;
};

// The preview of a backup's text read record by record, exactly as the
// reference reader reads it. Raises BackupTextRefused for text the reference
// reader refuses or that holds no object, and BillingBackupFormatError with
// the reference reader's messages for the other refusals.
BillingBackupPreview streamPreview(BackupTextSource& source, const std::string& fileName);

} // namespace billing_backup_service::detail
