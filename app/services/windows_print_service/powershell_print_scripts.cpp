/*
 * Holds three PowerShell programs as raw string literals, each built once on its first call and
 * handed out by reference. The printer list is passed as command text, while the two print scripts
 * are saved to a file and started with parameters, so their param block has to stay the first
 * statement. Callers learn the outcome from the exit code and the error stream: with
 * $ErrorActionPreference at 'Stop' an uncaught error ends a script with a non-zero code, and the
 * print scripts reach exit 0 only after Print has returned.
 */
#include "services/windows_print_service/powershell_print_scripts.h"

namespace powershell_print_scripts {

// Asks Get-Printer first and turns to the Win32_Printer class when that fails, for example where
// the cmdlet does not exist.
const std::string& printerList()
{
    // 'Stop' makes errors that would otherwise only be reported reach the catch block. Sort-Object
    // holds its output back until its input is complete, so a failure midway leaves no half list
    // ahead of the second one.
    static const std::string kScript = R"ps1($ErrorActionPreference = 'Stop'
try {
  Get-Printer | Sort-Object Name | ForEach-Object { $_.Name }
} catch {
  Get-CimInstance -ClassName Win32_Printer | Sort-Object Name | ForEach-Object { $_.Name }
}
)ps1";
    return kScript;
}

// Draws the text line by line in the PrintPage event, which is raised again as long as
// HasMorePages is set. The next line index, the first-page mark, the font and the logo live in
// $script: scope, because the handler runs in a scope of its own and a plain assignment there
// would be lost before the next page. A page ends when the next line would pass the bottom margin,
// but at least one line is drawn on each page, so a very small page cannot lead to endless empty
// ones.
const std::string& printText()
{
    // A blank logo path, a missing file or an unreadable picture leaves $null, and the text prints
    // without a logo. Otherwise the logo is centred on the first page, no wider than the printable
    // area, and keeps its proportions: a 400 x 200 picture at width 160 becomes 80 high, and the
    // text starts 88 below the top margin. A logo that would reach the bottom margin is left out.
    static const std::string kScript = R"ps1(param(
  [Parameter(Mandatory = $true)][string]$PrinterName,
  [Parameter(Mandatory = $true)][string]$InputPath,
  [Parameter(Mandatory = $true)][string]$JobName,
  [double]$FontSize = 9,
  [int]$MarginLeft = 12,
  [int]$MarginRight = 12,
  [int]$MarginTop = 12,
  [int]$MarginBottom = 12,
  [string]$LogoPath = '',
  [int]$LogoWidth = 160
)
$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName System.Drawing

function Limit([double]$value, [double]$low, [double]$high) { [Math]::Min([Math]::Max($value, $low), $high) }

$text = [System.IO.File]::ReadAllText($InputPath, [System.Text.Encoding]::UTF8)
$script:lines = $text -split "`r?`n"
$script:index = 0
$script:firstPage = $true
$script:logoWidth = $LogoWidth
$script:font = New-Object System.Drawing.Font('Consolas', [single](Limit $FontSize 7 16))
$script:logo = $null
if (-not [string]::IsNullOrWhiteSpace($LogoPath) -and (Test-Path -LiteralPath $LogoPath -PathType Leaf)) {
  try { $script:logo = [System.Drawing.Image]::FromFile($LogoPath) } catch { $script:logo = $null }
}

$doc = New-Object System.Drawing.Printing.PrintDocument
$doc.PrinterSettings.PrinterName = $PrinterName
if (-not $doc.PrinterSettings.IsValid) { throw "Printer not valid: $PrinterName" }
$doc.DocumentName = $JobName
$doc.DefaultPageSettings.Margins = New-Object System.Drawing.Printing.Margins(
  [int](Limit $MarginLeft 0 80), [int](Limit $MarginRight 0 80), [int](Limit $MarginTop 0 80), [int](Limit $MarginBottom 0 80))

$doc.add_PrintPage({
  param($sender, $e)
  $bounds = $e.MarginBounds
  $y = [double]$bounds.Top
  if ($script:firstPage -and $null -ne $script:logo) {
    $width = [Math]::Min((Limit $script:logoWidth 40 420), $bounds.Width)
    $height = [Math]::Round($script:logo.Height * $width / $script:logo.Width)
    if ($height -gt 0 -and ($y + $height) -lt $bounds.Bottom) {
      $x = $bounds.Left + ($bounds.Width - $width) / 2
      $e.Graphics.DrawImage($script:logo, [single]$x, [single]$y, [single]$width, [single]$height)
      $y += $height + 8
    }
  }
  $script:firstPage = $false
  $lineHeight = $script:font.GetHeight($e.Graphics)
  $printed = 0
  while ($script:index -lt $script:lines.Length) {
    if ($printed -gt 0 -and ($y + $lineHeight) -gt $bounds.Bottom) {
      $e.HasMorePages = $true
      return
    }
    $e.Graphics.DrawString($script:lines[$script:index], $script:font, [System.Drawing.Brushes]::Black, [single]$bounds.Left, [single]$y)
    $y += $lineHeight
    $script:index++
    $printed++
  }
  $e.HasMorePages = $false
})

try {
  $doc.Print()
} finally {
  if ($null -ne $script:logo) { $script:logo.Dispose() }
  $script:font.Dispose()
  $doc.Dispose()
}
exit 0
)ps1";
    return kScript;
}

// Works in two stages: it paints the whole design into one bitmap at 4 pixels per design unit,
// then prints that bitmap in horizontal strips, one per page. Elements are painted in list order,
// so a later one covers an earlier one, and a type other than line, box, image or qrcode is drawn
// as text. Num and Colour replace missing or unreadable values with defaults. Num parses with the
// invariant culture, so 12.5 stays the same number on a system that writes a decimal comma.
const std::string& printDesign()
{
    // QR modules get a whole number of pixels, which keeps them equal in size. A 30 x 30 element
    // is 120 pixels wide; 21 modules and a quiet zone of 4 on both sides make 29, so a module is 4
    // pixels and the 116-pixel code sits 2 pixels in from the edge.
    static const std::string kScript = R"ps1(param(
  [Parameter(Mandatory = $true)][string]$PrinterName,
  [Parameter(Mandatory = $true)][string]$DesignPath,
  [Parameter(Mandatory = $true)][string]$JobName,
  [string]$PaperSize = '58mm',
  [int]$MarginLeft = 8,
  [int]$MarginRight = 8,
  [int]$MarginTop = 8,
  [int]$MarginBottom = 8
)
$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName System.Drawing

function Limit([double]$value, [double]$low, [double]$high) { [Math]::Min([Math]::Max($value, $low), $high) }
function Num($value, [double]$default) {
  if ($null -eq $value) { return $default }
  $number = 0.0
  if ([double]::TryParse([string]$value, [System.Globalization.NumberStyles]::Float,
      [System.Globalization.CultureInfo]::InvariantCulture, [ref]$number)) { return $number }
  return $default
}
function Colour($value) {
  $fallback = [System.Drawing.Color]::FromArgb(255, 17, 24, 32)
  if ([string]::IsNullOrWhiteSpace([string]$value)) { return $fallback }
  $hex = ([string]$value).Trim()
  if ($hex.StartsWith('#')) { $hex = $hex.Substring(1) }
  if ($hex -notmatch '^[0-9A-Fa-f]{6}$') { return $fallback }
  try {
    return [System.Drawing.Color]::FromArgb(255, [Convert]::ToInt32($hex.Substring(0, 2), 16),
      [Convert]::ToInt32($hex.Substring(2, 2), 16), [Convert]::ToInt32($hex.Substring(4, 2), 16))
  } catch { return $fallback }
}

$design = [System.IO.File]::ReadAllText($DesignPath, [System.Text.Encoding]::UTF8) | ConvertFrom-Json
$unit = 4
$pageWidth = [Math]::Max(100, (Num $design.pageWidth 100))
$pageHeight = [Math]::Max(100, (Num $design.pageHeight 100))
$script:picture = New-Object System.Drawing.Bitmap(
  [int][Math]::Max(400, [Math]::Ceiling($pageWidth * $unit)), [int][Math]::Max(400, [Math]::Ceiling($pageHeight * $unit)))
$g = [System.Drawing.Graphics]::FromImage($script:picture)
$g.SmoothingMode = [System.Drawing.Drawing2D.SmoothingMode]::HighQuality
$g.InterpolationMode = [System.Drawing.Drawing2D.InterpolationMode]::HighQualityBicubic
$g.TextRenderingHint = [System.Drawing.Text.TextRenderingHint]::AntiAlias
$g.Clear([System.Drawing.Color]::White)

foreach ($element in @($design.elements)) {
  $type = if ($null -eq $element.type) { 'text' } else { [string]$element.type }
  $x = (Num $element.x 0) * $unit
  $y = (Num $element.y 0) * $unit
  $w = [Math]::Max(1, (Num $element.w 1) * $unit)
  $h = [Math]::Max(1, (Num $element.h 1) * $unit)
  $stroke = [Math]::Max(1, (Num $element.strokeWidth 1) * $unit)
  if ($type -eq 'line') {
    $pen = New-Object System.Drawing.Pen((Colour $element.color), [single]$stroke)
    $g.DrawLine($pen, [single]$x, [single]$y, [single]($x + $w), [single]$y)
    $pen.Dispose()
  } elseif ($type -eq 'box') {
    $pen = New-Object System.Drawing.Pen((Colour $element.borderColor), [single]$stroke)
    $g.DrawRectangle($pen, [single]$x, [single]$y, [single]$w, [single]$h)
    $pen.Dispose()
  } elseif ($type -eq 'image') {
    $path = [string]$element.imagePath
    if (-not [string]::IsNullOrWhiteSpace($path) -and (Test-Path -LiteralPath $path -PathType Leaf)) {
      $image = [System.Drawing.Image]::FromFile($path)
      $g.DrawImage($image, [single]$x, [single]$y, [single]$w, [single]$h)
      $image.Dispose()
    }
  } elseif ($type -eq 'qrcode') {
    $count = [int](Num $element.qrModuleCount 0)
    $rows = @($element.qrModules)
    if ($count -gt 0 -and $null -ne $element.qrModules -and $rows.Count -gt 0) {
      $quiet = [int](Num $element.qrQuietZone 4)
      $total = $count + 2 * $quiet
      $module = [Math]::Max(1, [Math]::Floor([Math]::Min($w, $h) / $total))
      $side = $module * $total
      $left = $x + ($w - $side) / 2
      $top = $y + ($h - $side) / 2
      for ($row = 0; $row -lt $rows.Count; $row++) {
        $cells = @($rows[$row])
        for ($col = 0; $col -lt $cells.Count; $col++) {
          if ([int]$cells[$col] -ne 0) {
            $g.FillRectangle([System.Drawing.Brushes]::Black, [single]($left + ($col + $quiet) * $module),
              [single]($top + ($row + $quiet) * $module), [single]$module, [single]$module)
          }
        }
      }
    }
  } else {
    $style = if ($element.bold -eq $true) { [System.Drawing.FontStyle]::Bold } else { [System.Drawing.FontStyle]::Regular }
    $font = New-Object System.Drawing.Font('Arial', [single][Math]::Max(8, (Num $element.fontSize 10) * $unit), $style,
      [System.Drawing.GraphicsUnit]::Pixel)
    $format = New-Object System.Drawing.StringFormat
    $align = [string]$element.align
    if ($align -eq 'center') { $format.Alignment = [System.Drawing.StringAlignment]::Center }
    elseif ($align -eq 'right') { $format.Alignment = [System.Drawing.StringAlignment]::Far }
    else { $format.Alignment = [System.Drawing.StringAlignment]::Near }
    $format.LineAlignment = [System.Drawing.StringAlignment]::Near
    $brush = New-Object System.Drawing.SolidBrush((Colour $element.color))
    $g.DrawString([string]$element.text, $font, $brush,
      (New-Object System.Drawing.RectangleF([single]$x, [single]$y, [single]$w, [single]$h)), $format)
    $brush.Dispose()
    $format.Dispose()
    $font.Dispose()
  }
}
$g.Dispose()

$paperMm = if ($PaperSize -eq '80mm') { 80.0 } else { 58.0 }
$lengthMm = Limit ($pageHeight / $pageWidth * $paperMm) 40 2000
$doc = New-Object System.Drawing.Printing.PrintDocument
$doc.PrinterSettings.PrinterName = $PrinterName
if (-not $doc.PrinterSettings.IsValid) { throw "Printer not valid: $PrinterName" }
$doc.DocumentName = $JobName
$doc.OriginAtMargins = $true
$doc.DefaultPageSettings.Landscape = $false
$doc.DefaultPageSettings.PaperSize = New-Object System.Drawing.Printing.PaperSize('PelmarReceipt',
  [int][Math]::Round([Math]::Max(200, $paperMm / 25.4 * 100)), [int][Math]::Round([Math]::Max(400, $lengthMm / 25.4 * 100)))
$doc.DefaultPageSettings.Margins = New-Object System.Drawing.Printing.Margins(
  [int](Limit $MarginLeft 0 80), [int](Limit $MarginRight 0 80), [int](Limit $MarginTop 0 80), [int](Limit $MarginBottom 0 80))
$script:nextRow = 0
$doc.add_PrintPage({
  param($sender, $e)
  $picture = $script:picture
  $scale = if ($e.MarginBounds.Width -gt 0) { $e.MarginBounds.Width / $picture.Width } else { 1 }
  $rows = [int][Math]::Floor($e.MarginBounds.Height / $scale)
  $left = $picture.Height - $script:nextRow
  if ($rows -lt 1 -or $rows -gt $left) { $rows = $left }
  $source = New-Object System.Drawing.RectangleF(0, [single]$script:nextRow, [single]$picture.Width, [single]$rows)
  $target = New-Object System.Drawing.RectangleF(0, 0, [single]($picture.Width * $scale), [single]($rows * $scale))
  $e.Graphics.DrawImage($picture, $target, $source, [System.Drawing.GraphicsUnit]::Pixel)
  $script:nextRow += $rows
  $e.HasMorePages = $script:nextRow -lt $picture.Height
})

try {
  $doc.Print()
} finally {
  $script:picture.Dispose()
  $doc.Dispose()
}
exit 0
)ps1";
    // The script's paper size is in hundredths of an inch: a 200 x 400 design on 58mm paper is 116
    // mm long, which asks for a sheet of 228 x 457. Each page starts at the bitmap row where the
    // last one stopped. A strip that comes out below one row or above what is left takes all
    // remaining rows, so $nextRow always moves on and the printing ends.
    return kScript;
}

} // namespace powershell_print_scripts
