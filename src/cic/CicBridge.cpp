/*
 * Registers two functions with the bridge: one makes a TCicService on a given connection, the
 * other shows the working message window for a wanted subject.
 */
#include "cic/CicBridge.h"
#include "cic/CicService.h"
#include "cic/CicWorkingMessageForm.h"

void RegisterCicQueryBridge() {
    RegisterCicBridge({[](db::Connection &jail) -> std::shared_ptr<ICicService> {
                           return std::make_shared<TCicService>(jail);
                       },
                       [](const std::shared_ptr<ICicService> &service, const TCicWantedSubject &subject,
                          db::Connection &jail) { return ShowCicWorkingMessage(service, subject, jail); }});
}
