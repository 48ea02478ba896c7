#pragma once
// The report library we ship prints the signatures of a signed document through a sub-report that
// reads them from the program that loaded it: it finds the object the program registers under
// this name among the application object's children and calls `Signatures(QString)` with the
// document's key. The answer lists the document's signatures by position, each a map of the keys
// below (the image as stored, a BMP).
namespace ReportSignatureSource {
inline constexpr char kObjectName[] = "TvxReportSignatureSource";
inline constexpr char kMethod[] = "Signatures";
inline constexpr char kPos[] = "Pos", kSignatureType[] = "SignatureType", kImage[] = "Image";
} // namespace ReportSignatureSource
