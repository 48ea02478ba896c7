// Anchors the compiled-in schema resources in this library.
#include <QtGlobal>
void tvxSchemaResourcesAnchor() {}
