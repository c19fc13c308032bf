// The --json text of veltrx topology, read back by a JSON parser.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "services/devices/karbel.h"
#include "tools/veltrx/topology_command.h"

namespace veltrx::cli {
namespace {

// A bridge whose two ports lie on two clouds.
topo::FNBridge bridgeBetween(std::uint8_t last, std::uint8_t cloudA, std::uint8_t cloudB) {
    topo::FNBridge b;
    b.head.lpIPAddress = ipAddress(10, 0, 0, last);
    b.head.byBridgeNumber = last;
    for (std::uint8_t cloud : {cloudA, cloudB}) {
        topo::stFNBRIDGEPORT p{};
        p.byPortNumber = static_cast<std::uint8_t>(b.ports.size() + 1);
        p.lpPortSegmentIP.value[0] = cloud;  // a segment of no module: its cloud number
        b.ports.push_back(p);
    }
    return b;
}

TEST(TopologyJson, AMapOfCloudsAloneIsValidJsonWithEveryCloud) {
    topo::FNMap fn;
    fn.bridges = {bridgeBetween(1, 7, 8), bridgeBetween(2, 8, 9)};
    std::string text = topologyJson("10.0.0.1", 0, fn, {});
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << text;
    QJsonArray segments = doc.object()["segments"].toArray();
    ASSERT_EQ(segments.size(), 3) << text;
    for (int k = 0; k < 3; ++k) {
        QJsonObject s = segments[k].toObject();
        EXPECT_EQ(s["name"].toString().toStdString(), "cloud " + std::to_string(7 + k));
        EXPECT_TRUE(s["cloud"].toBool());
    }
    EXPECT_EQ(segments[1].toObject()["bridges"].toArray().size(), 2);  // cloud 8: both reach it
    EXPECT_EQ(doc.object()["bridges"].toArray().size(), 2);
}

}  // namespace
}  // namespace veltrx::cli
