#pragma once
// The demo site's site-defined classification interview: a small form of a few bound answers,
// stored as the program stores a designed form, and its report file beside the program.
#include <QString>

class QTextStream;

namespace site {

// The demo form's name ("Intake Classification Interview").
QString demoInterviewFormName();
// The demo form's stored layout.
QByteArray demoInterviewLayout();
// Stores the demo form unless the site has a form of that name, and writes its report file into
// the site's program folder unless one is there. Answers whether the form was added.
bool seedDemoInterviewForm(const QString &siteDir, QTextStream *log = nullptr);

} // namespace site
