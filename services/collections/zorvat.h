// ZORVAT: the collection side of the data-collection service, by its established calls.
// Collections run in the caller's process, driven by its message loop.
#pragma once

#include <cstdint>

#include "platform/messaging/handles.h"
#include "services/collections/records.h"

// The live status of a report (1 In Progress, 2 Paused, else as stored); 0 or less when
// unknown.
int iGetJobState(int reserved, std::uint32_t id, int reserved2);
// Stop (A), pause (B) and resume (D) a collection: 0 when done; D answers 3 when the
// collection no longer runs in this process and must be submitted again.
int iJobOperationA(int reserved, std::uint32_t id, int reserved2);
int iJobOperationB(int reserved, std::uint32_t id, int reserved2);
int iJobOperationD(int reserved, std::uint32_t id, int reserved2);
// Deletes a report and its samples: 0 when done.
int iJobOperationC(std::uint32_t id, int reserved, int reserved2);
// Starts the collection of the parameters (a new report, or the report of dwReportId
// again): its report id above 0, -96 when the device cannot be identified, -93 when the
// collection cannot be started.
int iSubmitJob(veltrx::collections::stCOLLECT_PARAMS* params);
// A tracked block with the report's stREPORT_DATA; 0 on success. The caller frees it.
int iOpenReportData(int reserved, std::uint32_t id, veltrx::HGLOBAL* data);
// Writes the report's samples to the file, as the name's extension says: .ht3 HTML 3,
// .htm or .html an HTML page, else tab-separated text; the file is replaced atomically.
// 0 on success.
int iExportReportData(const char* path, veltrx::HGLOBAL data, int reserved);
// The Device and Target texts of a list entry, from its kind byte on (offset 4).
void vFormatJobField(const void* fields, char* device, int deviceSize, char* target,
                     int targetSize);
// Ends the collection API of this process (its collections stop).
void vTermCollectionApi();
