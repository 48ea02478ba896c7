#pragma once
// The demo site's sample settings beyond its code tables: the local options file JailConfig.Ini
// (the incident report's signer labels), and demo rows an earlier set shipped with other values.
#include <QString>

class QTextStream;

namespace site {

// The demo's JailConfig.Ini (shipped inside the program).
QString demoJailConfig();

// Writes into the site's JailConfig.Ini (beside its configuration file) every demo option it
// lacks; an option the site has, an empty one included, stays as it is. Answers the number of
// options written. Throws db::Error.
int seedDemoJailConfig(const QString &siteDir, QTextStream *log = nullptr);

// Brings the demo rows of a site made before up to the current demo set where they still hold
// what the earlier set shipped; a row the site changed stays as it is. Answers the number of rows
// changed. Throws db::Error.
int updateEarlierDemoRows(const QString &siteDir, QTextStream *log = nullptr);

// Both of the above: what the demo code tables bring besides their rows.
void seedDemoSettings(const QString &siteDir, QTextStream *log = nullptr);

} // namespace site
