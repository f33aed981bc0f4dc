#pragma once

#include "services/shell/windows_firebase_rest_service.h"
#include "support/fake_http_server.h"

#include <QFuture>

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace pelmar_test {

// The future's value once the event loop has finished it; a test failure
// (and the rethrown error or a default value) when it does not finish.
template <typename T>
T resultOf(const QFuture<T>& future)
{
    EXPECT_TRUE(waitForFuture(future));
    return future.result();
}

// What a WindowsFirebaseRestException said.
struct RestError
{
    std::string code;
    std::string message;
};

// The cloud client's failure that a finished future carries; a test failure
// (and none) when it succeeds or fails with another exception.
template <typename T>
std::optional<RestError> restErrorOf(const QFuture<T>& future)
{
    EXPECT_TRUE(waitForFuture(future));
    try {
        if constexpr (std::is_void_v<T>)
            QFuture<T>(future).waitForFinished();
        else
            (void)future.result();
    } catch (const WindowsFirebaseRestException& exception) {
        return RestError{exception.code(), exception.message()};
    } catch (const std::exception& other) {
        ADD_FAILURE() << "failed with another exception: " << other.what();
        return std::nullopt;
    } catch (...) {
        ADD_FAILURE() << "failed with another exception";
        return std::nullopt;
    }
    ADD_FAILURE() << "did not fail";
    return std::nullopt;
}

// The future fails with exactly this code and message.
template <typename T>
void expectRestError(const QFuture<T>& future, const std::string& code, const std::string& message)
{
    const std::optional<RestError> error = restErrorOf(future);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, code);
    EXPECT_EQ(error->message, message);
}

} // namespace pelmar_test
