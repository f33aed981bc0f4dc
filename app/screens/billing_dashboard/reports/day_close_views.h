#pragma once

#include "services/billing_reports/billing_day_close_summary.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace billing_reports {

// One business date's cash drawer: "Day not closed" with Close, or the
// stored close with Update; four figures and the day's counts. Object names:
// dayCloseBoard, dayCloseStatus, dayCloseButton, dayCloseDetailStrip,
// dayCloseNote.
QWidget* dayCloseBoard(QWidget* parent, const BillingDayCloseSummary& summary,
                       const BillingRecordPtr<BillingDayClose>& storedClose, const QString& rangeLabel,
                       bool singleDate, std::function<void()> onClose);

// "Close <date>": opening and counted cash, the day's figures and a note;
// the finished close, or none when cancelled. With `saveRecord` it saves the
// close before it closes, and a refused save keeps it open with everything
// typed, saying why: the failure's what(), the words the user was told.
// Object names: dayCloseDialog,
// openingCashField, cashInRow, cashOutRow, expectedClosingCashRow (each with
// a "dayCloseFigureAmount" label), countedCashField,
// dayCloseDifferenceLabel, dayCloseNoteField, dayCloseCancelButton,
// dayCloseSaveButton.
std::optional<BillingDayClose> showDayCloseDialog(
    QWidget* parent, const BillingDayCloseSummary& summary, const BillingDayClose* existing,
    const std::function<QFuture<void>(const BillingDayClose&)>& saveRecord = {});

} // namespace billing_reports
