#pragma once

#include <string>

// The PowerShell scripts that list, print text and draw designed pages on a
// Windows printer. They are constant texts: every value reaches them as a
// parameter or a file, never spliced into the text.
namespace powershell_print_scripts {

// Run with -Command; writes one printer name per line.
const std::string& printerList();
// print_text.ps1: -PrinterName -InputPath -JobName -FontSize -MarginLeft
// -MarginRight -MarginTop -MarginBottom -LogoPath -LogoWidth.
const std::string& printText();
// print_design.ps1: -PrinterName -DesignPath -JobName -PaperSize and the
// four margins.
const std::string& printDesign();

} // namespace powershell_print_scripts
