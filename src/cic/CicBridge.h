#pragma once
// Makes the CIC service and its wait window reachable from the record view (start-up calls it).
void RegisterCicQueryBridge();
