#include "translator/value_types.h"

#include <array>

#include "platform/snmp/ber.h"

namespace veltrx::xltr {
namespace {

namespace tag = snmp::tag;

constexpr std::array<ValueTypeInfo, kHighestValueType + 1> kTypes = {{
    /* 0 */ {},
    /* 1 XT_INTEGER */ {Layout::SignedInt, tag::kInteger, tag::kInteger, IndexForm::Number},
    /* 2 */ {},
    /* 3 XT_OCTETS */ {Layout::Octets, tag::kOctetString, tag::kOctetString, IndexForm::Bytes},
    /* 4 XT_STRING */ {Layout::Text, tag::kOctetString, tag::kOctetString, IndexForm::Text},
    /* 5 XT_NETADDRESS */
    {Layout::NetAddress, tag::kIpAddress, tag::kIpAddress, IndexForm::Address},
    /* 6 XT_MACADDRESS */ {Layout::Mac, tag::kOctetString, tag::kOctetString, IndexForm::Mac},
    /* 7 XT_INTEGER_ALT */ {Layout::SignedInt, tag::kInteger, tag::kInteger, IndexForm::Number},
    /* 8 XT_OID */ {Layout::OidCount, tag::kObjectId, tag::kObjectId, IndexForm::Oid},
    /* 9 XT_COUNTER */ {Layout::UnsignedInt, tag::kCounter, tag::kCounter, IndexForm::Number},
    /* 10 XT_GAUGE */ {Layout::UnsignedInt, tag::kGauge, tag::kGauge, IndexForm::None},
    /* 11 XT_TIMETICKS */
    {Layout::UnsignedInt, tag::kTimeTicks, tag::kTimeTicks, IndexForm::Number},
    /* 12 XT_UINTEGER: stored unsigned, sent as a signed INTEGER */
    {Layout::UnsignedInt, tag::kInteger, tag::kInteger, IndexForm::None},
    /* 13 XT_ADDRBYTES */
    {Layout::AddressBytes, tag::kOctetString, tag::kOctetString, IndexForm::Address},
    /* 14 XT_OPAQUE_SET: sets only */ {Layout::CountedBytes, 0x05, tag::kOpaque, IndexForm::None},
    /* 15 XT_OPAQUE */ {Layout::CountedBytes, tag::kOpaque, tag::kOpaque, IndexForm::None},
    /* 16 XT_VAROCTETS */
    {Layout::CountedBytes, tag::kOctetString, tag::kOctetString, IndexForm::LengthBytes},
    /* 17 XT_VARSTRING */
    {Layout::CountedString, tag::kOctetString, tag::kOctetString, IndexForm::None},
    /* 18 XT_OIDBUF */ {Layout::OidBuffer, tag::kObjectId, tag::kObjectId, IndexForm::None},
    /* 19 XT_OID32 */ {Layout::Oid32Buffer, tag::kObjectId, tag::kObjectId, IndexForm::None},
    /* 20 XT_IMPLIEDOCTETS */
    {Layout::CountedBytes, tag::kOctetString, tag::kOctetString, IndexForm::ImpliedBytes},
}};

const ValueTypeInfo kNone{};

}  // namespace

const ValueTypeInfo& valueType(std::uint16_t t) {
    return t < kTypes.size() ? kTypes[t] : kNone;
}

}  // namespace veltrx::xltr
