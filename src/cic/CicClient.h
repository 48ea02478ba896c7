#pragma once
// The CIC client: this program's own client of the crime information center's four web services,
// reached through the object model of ClrFacade.h under the type name "Pelorin.CIC.Facade.CICFacade"
// with the four service addresses (CIC, configuration, messaging, switch) as constructor texts.
//
// Wire protocol (JSON over HTTP; UTF-8; every answer a JSON object; any status but 2xx fails):
//   CIC service        POST <cic>/login    {"UserName","Password","StateCode"}
//                        -> {"Type","SubType","Message","FullError","Session","ExtendedData":{..}}
//                      POST <cic>/logout   {}  -> {"Type","Message","FullError"}
//   configuration      GET  <config>/queryconfig?state=<StateCode>  -> {"QueryTypes":[16,...]}
//   switch             POST <switch>/query {"QueryType","Subject","OverrideSSN","Values":{..}}
//                        -> {"RequestId","MessageType","Subject","Time"(ISO 8601)}
//   messaging          GET  <messaging>/messages            -> {"Messages":[message...]}
//                      GET  <messaging>/message?request=<id>[&class=<c>...] -> message, 404 for none
//   message: {"RequestID","ResponseID","Data","RawMessageString","Tags":{"MessageType":..}}
// After a successful login every request carries the session in the header "X-CIC-Session".
// Credentials and the session travel only to the configured addresses, and only over https or to
// the loopback address; they are never logged or put into an error text.
//
// Events are raised on the thread the client lives on (the window thread): LoginComplete once per
// LogIn, DidReceiveCICQueryConfig when the query configuration arrived (the client is then
// initialized), DidPostCICQuery per query sent, DidReceiveNewMessage per message not seen before
// (fetched right after a query is sent and then every MessageRefreshIntervalSeconds while signed
// in), MessageSelected when the message window closes on a message, LogoutComplete per LogOut.
#include "cic/ClrFacade.h"

// How long one request may take, its whole answer included, before it fails (milliseconds; 30 s
// unless a test shortens it). An answer is read whole or not at all: one larger than 8 MB fails too.
void SetCicRequestTimeoutMs(int ms);
int CicRequestTimeoutMs();

// Registers the client's type name; called by the CIC facade before it creates one.
void RegisterCicClientType();
