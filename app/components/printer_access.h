#pragma once

class PrinterService;
class QWidget;

// The check a screen makes before it starts a print: true when a printer is
// chosen; otherwise a snack bar tells the user why (only while `context` is
// still shown) and the answer is false.
bool ensurePrinterAccess(PrinterService& service, QWidget* context);

// The check every print operation makes of the stored printer: true when one
// is chosen; otherwise "Printer not connected" (only while `context` is still
// shown) and false.
bool checkPrinterConnected(PrinterService& service, QWidget* context);
