#include "ia_local/ponte/ponte_protocolo.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "sync/primitivas_cripto.hpp"

using namespace zerezi;

namespace ponte_protocolo_teste {

constexpr std::int64_t kAgora = 1'900'000'000'000;

std::string convite(const JsonDaPonte& obj) {
  return std::string(ponte::kPrefixoDoConvite) + primitivas::b64(obj.dump());
}

JsonDaPonte conviteBase() {
  JsonDaPonte o;
  o["pc"] = "AbCdEfGhIjKlMnOp";
  o["n"] = "Escritório";
  o["k"] = primitivas::b64(std::string(32, '\x07'));
  o["s"] = primitivas::b64(std::string(16, '\x09'));
  o["e"] = JsonDaPonte::array({"192.168.1.20:47815", "fd12::5:47815"});
  o["x"] = kAgora + 300'000;
  return o;
}

TEST(ConviteDaPonte, QrTextReadsBackEveryField) {
  ConviteDaPonte c;
  c.pc = "AbCdEfGhIjKlMnOp";
  c.n = "PC da sala — ç";
  c.k = std::string(32, '\0');
  c.k[31] = '\xff';
  c.s = primitivas::aleatorios(16);
  c.e = {"10.0.0.2:47815", "fd00::1:50000"};
  c.x = kAgora;
  const auto qr = c.paraQr();
  ASSERT_TRUE(qr.starts_with("zereziponte:1:"));
  EXPECT_EQ(qr.find_first_of("=+/", 14), std::string::npos);
  EXPECT_TRUE(ConviteDaPonte::pareceConvite(qr));
  const auto lido = ConviteDaPonte::ler(qr, kAgora);
  EXPECT_EQ(lido.pc, c.pc);
  EXPECT_EQ(lido.n, c.n);
  EXPECT_EQ(lido.k, c.k);
  EXPECT_EQ(lido.s, c.s);
  EXPECT_EQ(lido.e, c.e);
  EXPECT_EQ(lido.x, c.x);
  // The wire keeps the keys in the order peers expect.
  std::string json;
  ASSERT_TRUE(primitivas::deB64(qr.substr(14), json));
  EXPECT_LT(json.find("\"pc\""), json.find("\"n\""));
  EXPECT_LT(json.find("\"n\""), json.find("\"k\""));
  EXPECT_LT(json.find("\"s\""), json.find("\"e\""));
  EXPECT_LT(json.find("\"e\""), json.find("\"x\""));
}

TEST(ConviteDaPonte, ReadingRulesAndTheThreeReasons) {
  using Mudanca = std::function<void(JsonDaPonte&)>;
  struct Caso {
    const char* nome;
    Mudanca mudar;
    const char* motivo; // nullptr: accepted
    std::function<void(const ConviteDaPonte&)> conferir = {};
  };
  const std::vector<Caso> casos = {
      {"as written", [](JsonDaPonte&) {}, nullptr},
      {"secret 15 bytes", [](JsonDaPonte& o) { o["s"] = primitivas::b64(std::string(15, 'a')); }, "formato"},
      {"secret 17 bytes", [](JsonDaPonte& o) { o["s"] = primitivas::b64(std::string(17, 'a')); }, nullptr,
       [](const ConviteDaPonte& c) { EXPECT_EQ(c.s.size(), 17u); }},
      {"key 31 bytes", [](JsonDaPonte& o) { o["k"] = primitivas::b64(std::string(31, 'a')); }, "formato"},
      {"key 33 bytes", [](JsonDaPonte& o) { o["k"] = primitivas::b64(std::string(33, 'a')); }, "formato"},
      {"key not b64", [](JsonDaPonte& o) { o["k"] = "###"; }, "formato"},
      {"key a number", [](JsonDaPonte& o) { o["k"] = 5; }, "formato"},
      {"secret absent", [](JsonDaPonte& o) { o.erase("s"); }, "formato"},
      {"pc empty", [](JsonDaPonte& o) { o["pc"] = ""; }, "formato"},
      {"pc absent", [](JsonDaPonte& o) { o.erase("pc"); }, "formato"},
      {"pc a number", [](JsonDaPonte& o) { o["pc"] = 12; }, nullptr,
       [](const ConviteDaPonte& c) { EXPECT_EQ(c.pc, "12"); }},
      {"name absent", [](JsonDaPonte& o) { o.erase("n"); }, nullptr,
       [](const ConviteDaPonte& c) { EXPECT_EQ(c.n, ""); }},
      {"name null", [](JsonDaPonte& o) { o["n"] = nullptr; }, nullptr,
       [](const ConviteDaPonte& c) { EXPECT_EQ(c.n, ""); }},
      {"name a list", [](JsonDaPonte& o) { o["n"] = JsonDaPonte::array(); }, "formato"},
      {"addresses absent", [](JsonDaPonte& o) { o.erase("e"); }, nullptr,
       [](const ConviteDaPonte& c) { EXPECT_TRUE(c.e.empty()); }},
      {"address a number", [](JsonDaPonte& o) { o["e"] = JsonDaPonte::array({47815, "a:1"}); }, nullptr,
       [](const ConviteDaPonte& c) { EXPECT_EQ(c.e, (std::vector<std::string>{"47815", "a:1"})); }},
      {"addresses a text", [](JsonDaPonte& o) { o["e"] = "10.0.0.1:47815"; }, "formato"},
      {"expiry with a fraction", [](JsonDaPonte& o) { o["x"] = double(kAgora) + 0.75; }, nullptr,
       [](const ConviteDaPonte& c) { EXPECT_EQ(c.x, kAgora); }},
      {"expiry a text", [](JsonDaPonte& o) { o["x"] = "1900000000000"; }, "formato"},
      {"expiry absent", [](JsonDaPonte& o) { o.erase("x"); }, "formato"},
      {"expiry past int64", [](JsonDaPonte& o) { o["x"] = 1e300; }, "formato"},
      {"expires this millisecond", [](JsonDaPonte& o) { o["x"] = kAgora; }, nullptr},
      {"expired a millisecond ago", [](JsonDaPonte& o) { o["x"] = kAgora - 1; }, "vencido"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto o = conviteBase();
    caso.mudar(o);
    const auto texto = convite(o);
    if (!caso.motivo) {
      const auto c = ConviteDaPonte::ler(texto, kAgora);
      if (caso.conferir) caso.conferir(c);
      continue;
    }
    try {
      ConviteDaPonte::ler(texto, kAgora);
      ADD_FAILURE() << "accepted";
    } catch (const ConviteInvalido& e) {
      EXPECT_EQ(e.motivo(), caso.motivo);
      EXPECT_EQ(std::string(e.what()), std::string("convite inválido: ") + caso.motivo);
    }
  }
}

TEST(ConviteDaPonte, TextsThatAreNotAnInvite) {
  const auto bom = convite(conviteBase());
  const auto corpo = bom.substr(14);
  struct Caso {
    std::string texto;
    const char* motivo;
  };
  const std::vector<Caso> casos = {
      {"zereziponte:2:" + corpo, "outro"},
      {"ZEREZIPONTE:1:" + corpo, "outro"},
      {"", "outro"},
      {"https://example.org/" + bom, "outro"},
      {"zereziponte:1:", "formato"},
      {"zereziponte:1:%%%", "formato"},
      {"zereziponte:1:" + corpo + ".", "formato"},
      {"zereziponte:1:" + primitivas::b64("[1,2]"), "formato"},
      {"zereziponte:1:" + primitivas::b64("{\"pc\":"), "formato"},
      {"zereziponte:1:" + primitivas::b64("{\"pc\":\"a\xff\"}"), "formato"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    try {
      ConviteDaPonte::ler(c.texto, kAgora);
      ADD_FAILURE() << "accepted";
    } catch (const ConviteInvalido& e) {
      EXPECT_EQ(e.motivo(), c.motivo);
    }
  }
  // Spaces and a line break around a pasted text do not matter.
  EXPECT_EQ(ConviteDaPonte::ler(" \n\t" + bom + "\r\n ", kAgora).pc, "AbCdEfGhIjKlMnOp");
  EXPECT_TRUE(ConviteDaPonte::pareceConvite("  " + bom + "\n"));
  EXPECT_FALSE(ConviteDaPonte::pareceConvite("zereziponte:2:" + corpo));
  EXPECT_FALSE(ConviteDaPonte::pareceConvite("olá"));
}

TEST(PonteProtocolo, PrivateAddresses) {
  const std::vector<std::pair<const char*, bool>> casos = {
      {"10.1.2.3", true},          {"172.31.0.1", true},       {"172.16.0.1", true},
      {"192.168.0.10", true},      {"127.0.0.1", true},        {"127.9.9.9", true},
      {"169.254.1.1", true},       {"::1", true},              {"::ffff:192.168.1.2", true},
      {"::ffff:10.0.0.1", true},   {"fd00::1", true},          {"fc00::1", true},
      {"fe80::1", true},           {"fe80::1%eth0", true},     {"febf::1", true},
      {"172.32.0.1", false},       {"172.15.255.255", false},  {"192.169.0.1", false},
      {"8.8.8.8", false},          {"11.0.0.1", false},        {"::ffff:8.8.8.8", false},
      {"2001:db8::1", false},      {"fec0::1", false},         {"fe00::1", false},
      {"::", false},               {"", false},                {"não é endereço", false},
      {"192.168.0.300", false},
  };
  for (const auto& [endereco, privado] : casos) EXPECT_EQ(PonteProtocolo::enderecoPrivado(endereco), privado) << endereco;
}

TEST(PonteProtocolo, ListedAddressesSkipBridgesLoopbackAndLinkLocal) {
  const std::vector<std::pair<std::string, std::string>> interfaces = {
      {"lo", "127.0.0.1"},           {"lo", "::1"},
      {"docker0", "172.17.0.1"},     {"br-1a2b", "172.18.0.1"},
      {"veth9", "10.9.9.9"},         {"virbr0", "192.168.122.1"},
      {"lxcbr0", "10.0.3.1"},        {"vmnet8", "192.168.8.1"},
      {"VMnet1", "192.168.9.1"},     {"Docker1", "10.8.0.1"},
      {"eth0", "192.168.1.20"},      {"eth0", "fe80::1c2:3ff:fe44:5566"},
      {"eth0", "169.254.7.7"},       {"eth0", "8.8.8.8"},
      {"eth0", "2001:db8::5"},       {"wlan0", "fd12:0:0::5"},
      {"wlan0", "10.1.2.3"},         {"tun0", "texto estranho"},
      {"bridge0", "172.20.0.1"},
  };
  EXPECT_EQ(PonteProtocolo::filtrarEnderecos(interfaces, 47815),
            (std::vector<std::string>{"192.168.1.20:47815", "fd12::5:47815", "10.1.2.3:47815", "172.20.0.1:47815"}));
  EXPECT_TRUE(PonteProtocolo::filtrarEnderecos({}, 1).empty());
}

TEST(PonteProtocolo, ThisComputersAddressesAreAllPrivateAndCarryThePort) {
  const auto enderecos = base::rodar(PonteProtocolo::enderecosLocais(50123));
  for (const auto& e : enderecos) {
    SCOPED_TRACE(e);
    const auto dois = e.rfind(':');
    ASSERT_NE(dois, std::string::npos);
    EXPECT_EQ(e.substr(dois + 1), "50123");
    const auto endereco = e.substr(0, dois);
    EXPECT_TRUE(PonteProtocolo::enderecoPrivado(endereco));
    EXPECT_FALSE(endereco.starts_with("127.") || endereco == "::1" || endereco.starts_with("169.254.") ||
                 endereco.starts_with("fe80:"));
  }
}

TEST(PonteProtocolo, ComputerMark) {
  EXPECT_EQ(PonteProtocolo::marcaDoPc("a"), "YQxxxxxxxx");
  EXPECT_EQ(PonteProtocolo::marcaDoPc(""), "xxxxxxxxxx");
  const std::string pc = primitivas::b64(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"));
  ASSERT_EQ(pc.size(), 16u);
  EXPECT_EQ(PonteProtocolo::marcaDoPc(pc), primitivas::b64(pc).substr(0, 10));
  EXPECT_EQ(PonteProtocolo::marcaDoPc("AbCdEfGhIjKlMnOp"), "QWJDZEVmR2");
}

TEST(PonteProtocolo, ReadingALineNeverRaises) {
  for (const char* linha : {"[1,2]", "42", "", " ", "\"texto\"", "null", "{\"t\":\"ola\"", "{\"t\":\"ola\"}x",
                            "{\"t\":\"a\xff\"}", "{'t':1}"})
    EXPECT_FALSE(PonteProtocolo::lerLinha(linha).has_value()) << linha;
  const auto vazio = PonteProtocolo::lerLinha("{}");
  ASSERT_TRUE(vazio.has_value());
  EXPECT_TRUE(vazio->is_object() && vazio->empty());
  const auto ola = PonteProtocolo::lerLinha(R"({"t":"ola","pc":"p","ap":"a","nc":"n"})");
  ASSERT_TRUE(ola.has_value());
  EXPECT_EQ(ola->value("ap", ""), "a");
}

TEST(PonteProtocolo, WrittenLineIsOneCompactLineInOrder) {
  JsonDaPonte o;
  o["t"] = "q";
  o["d"] = "duas\nlinhas";
  o["a"] = 1;
  o["ruim"] = std::string("a\xff");
  const auto linha = PonteProtocolo::escreverLinha(o);
  EXPECT_EQ(linha.find('\n'), std::string::npos);
  EXPECT_TRUE(linha.starts_with(R"({"t":"q","d":"duas\nlinhas","a":1,)")) << linha;
  const auto lida = PonteProtocolo::lerLinha(linha);
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ((*lida)["d"], "duas\nlinhas");
}

} // namespace ponte_protocolo_teste
