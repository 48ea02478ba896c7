#pragma once
// The special requirements of chosen requirements, by dorm, over the report master's connection
// and facility, headed by the agency of the agency provider.
class IReportMaster;
class IUserInformation;
class IPrimaryAgencyInfoProvider;

void RunSpecialRequirementsByDormReport(IReportMaster *ReportMaster, IUserInformation *UserInfo,
                                        IPrimaryAgencyInfoProvider *Provider);
