#pragma once
// Plugs the suicide tests and the medical screenings into the record view (its Suicide Test
// action, the medical screening frame of the detail host and the Medical Screening printout).
void RegisterScreeningWindows();
