#pragma once
// What the windows' built-in report entries print: registered at start-up by handler name
// (RegisterKvxReportLaunch), since the report modules live above the windows.
void RegisterReportLaunches();
