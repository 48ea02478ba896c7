#pragma once
// A version resource for programs and libraries of platforms that have none: a block of text
// compiled into the file, which the reader finds in any file that carries one.
//
//   TVX_VERSION_RESOURCE("Tarvex", "Jail Booking and Inmate Management", "0.1.0");
//
// in one source file of a program or library; readVersionResource(path) answers its values.
#include <QString>

#define TVX_VERSION_RESOURCE_MARK "\x01TVX-VERSION-RESOURCE\x01"

// The block ends with an empty field; [[gnu::used]] keeps it in the file although no code reads it.
#define TVX_VERSION_RESOURCE(description, product, version)                                                  \
    [[gnu::used]] const char tvxVersionResource[] =                                                          \
        TVX_VERSION_RESOURCE_MARK "FileDescription=" description "\x01"                                      \
                                  "ProductName=" product "\x01"                                              \
                                  "FileVersion=" version "\x01\x01"

namespace os {

struct VersionResource {
    bool found = false;
    QString FileDescription;
    QString ProductName;
    QString FileVersion;
};

// The version resource of that file; found is false when the file cannot be read or has none.
VersionResource readVersionResource(const QString &path);

} // namespace os
