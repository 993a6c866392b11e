// The pairing code and the sealed packet: code handling, the packet's JSON,
// and the sealed format checked both ways against an implementation written
// from the format alone (python3-cryptography), then every way a packet is
// refused.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/pareamento/pareamento.hpp"
#include "textos/idioma.hpp"
#include "sync/primitivas_cripto.hpp"

using namespace zerezi;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The independent side, fed on stdin so no code lands on a command line.
std::string ladoIndependente(const json& pedido) {
  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &erro, "/usr/bin/python3", ZEREZI_PACOTE_INDEPENDENTE, nullptr);
  if (!p) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error(m);
  }
  char* saida = nullptr;
  char* falhas = nullptr;
  const std::string entrada = pedido.dump();
  const bool ok = g_subprocess_communicate_utf8(p, entrada.c_str(), nullptr, &saida, &falhas, &erro);
  const bool saiuBem = ok && g_subprocess_get_successful(p);
  std::string r = saida ? saida : "", f = falhas ? falhas : "";
  g_free(saida);
  g_free(falhas);
  if (erro) g_error_free(erro);
  g_object_unref(p);
  if (!saiuBem) throw std::runtime_error("o lado independente falhou: " + f);
  while (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

ProviderProfile perfilDoPareamento() {
  ProviderProfile p("prov-1");
  p.name = "Meu provedor ção";
  p.baseUrl = "https://api.exemplo.com/v1";
  p.model = "modelo-a";
  p.models = {"modelo-a", "modelo-b"};
  p.modelInfo = ValorJson(json{{"modelo-a", {{"contexto", 1000}}}});
  p.systemPrompt = "Seja breve.";
  return p;
}

// The outer JSON of a packet, to change it as an attacker would.
ordered_json cabecalhoDoSelado(const std::string& selado) { return ordered_json::parse(Pareamento::_deB64(selado)); }
std::string seladoDoCabecalho(const ordered_json& cab) { return primitivas::b64(cab.dump()); }

struct RelogioDoPareamento {
  std::function<std::int64_t()> salvo = Pareamento::_relogio();
  ~RelogioDoPareamento() { Pareamento::_relogio() = salvo; }
};

template <typename Erro>
std::string falhaAoAbrir(std::string selado, std::string codigo) {
  try {
    base::rodar(Pareamento::decifrar(std::move(selado), std::move(codigo)));
  } catch (const Erro& e) {
    return e.mensagem();
  } catch (const PareamentoErro& e) {
    return std::string("outro erro: ") + typeid(e).name() + " " + e.mensagem();
  }
  return "abriu";
}

constexpr const char* kPareamentoIlegivel = "Não reconheci este pacote de pareamento.";
constexpr const char* kPareamentoIncorreto = "Código incorreto.";
constexpr const char* kPareamentoExpirou = "Este pareamento expirou. Gere outro no computador.";

} // namespace

TEST(Pareamento, CodesAreNormalisedFormattedAndChecked) {
  const struct {
    const char* entrada;
    const char* normal;
    const char* exibido;
    bool completo;
  } casos[] = {
      {"abcd-efgh", "ABCDEFGH", "ABCD-EFGH", true},
      {"il0u", "110V", "110V", false},
      {"a b.c", "ABC", "ABC", false},
      {"abcd", "ABCD", "ABCD", false},
      {"abcde", "ABCDE", "ABCD-E", false},
      {"abcdefghjk", "ABCDEFGHJK", "ABCD-EFGHJK", false},
      {"ABCD-EFG", "ABCDEFG", "ABCD-EFG", false},
      {"çabcd éfgh!", "ABCDFGH", "ABCD-FGH", false},
      {"oOlLiIuU", "001111VV", "0011-11VV", true},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Pareamento::normalizar(c.entrada), c.normal) << c.entrada;
    EXPECT_EQ(Pareamento::formatar(c.entrada), c.exibido) << c.entrada;
    EXPECT_EQ(Pareamento::codigoCompleto(c.entrada), c.completo) << c.entrada;
  }
  EXPECT_EQ(Pareamento::_exigirCodigo(" abcd-efgh "), "ABCDEFGH");
  for (const char* ruim : {"ABCD-EFG", "ABCDEFGHJ", ""}) {
    try {
      Pareamento::_exigirCodigo(ruim);
      ADD_FAILURE() << ruim;
    } catch (const CodigoErrado& e) {
      EXPECT_EQ(e.mensagem(), "O código tem 8 letras e números.");
    }
  }
}

TEST(Pareamento, NewCodesAreNormalAndDrawnFromTheWholeAlphabet) {
  std::set<std::string> codigos;
  std::set<char> vistos;
  for (int i = 0; i < 300; ++i) {
    const std::string c = Pareamento::novoCodigo();
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(Pareamento::normalizar(c), c);
    codigos.insert(c);
    vistos.insert(c.begin(), c.end());
  }
  EXPECT_EQ(codigos.size(), 300u);
  // 2,400 draws miss one of 32 characters with a chance below 1e-30.
  EXPECT_EQ(vistos.size(), 32u);
  EXPECT_EQ(Pareamento::_aleatorio(16).size(), 16u);
  EXPECT_NE(Pareamento::_aleatorio(16), Pareamento::_aleatorio(16));
}

TEST(Pareamento, UnpaddedBase64UrlDecodes) {
  const struct {
    const char* texto;
    bool ok;
    const char* bytes;
  } casos[] = {
      {"", true, ""},     {"QQ", true, "A"},   {"QQ=", true, "A"},   {"QQ==", true, "A"}, {"QUI", true, "AB"},
      {"QUJD", true, "ABC"}, {"_-8", true, "\xff\xef"}, {"Q", false, ""}, {"QUJDR", false, ""},
      {"QQ$", false, ""}, {"+/8", false, ""}, {"Q=Q", false, ""}, {"QQ===", false, ""},
  };
  for (const auto& c : casos) {
    if (c.ok) {
      EXPECT_EQ(Pareamento::_deB64(c.texto), c.bytes) << c.texto;
    } else {
      EXPECT_THROW(Pareamento::_deB64(c.texto), std::invalid_argument) << c.texto;
    }
  }
}

TEST(Pareamento, PacketJsonDropsModelsKeepsOrderAndReadsLeniently) {
  RelogioDoPareamento relogio;
  Pareamento::_relogio() = [] { return std::int64_t{1'000'000}; };
  const Pacote p = Pacote::deProvedor(perfilDoPareamento(), "sk-123", "");
  EXPECT_EQ(p.criadoEm, 1'000'000);
  EXPECT_EQ(p.expiraEm, 1'120'000);
  EXPECT_TRUE(p.provedor.models.empty());
  EXPECT_EQ(p.provedor.modelInfo, ProviderProfile("x").modelInfo);
  EXPECT_EQ(p.provedor.name, "Meu provedor ção");
  const ordered_json j = p.toJson();
  std::vector<std::string> chaves;
  for (auto it = j.begin(); it != j.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"provedor", "chave", "criado_em", "expira_em"}));
  EXPECT_FALSE(j["provedor"].contains("models"));
  EXPECT_FALSE(j["provedor"].contains("model_info"));
  EXPECT_EQ(Pacote::deProvedor(perfilDoPareamento(), "", "Notebook").toJson()["origem"], "Notebook");

  // Expiry is strict: the very millisecond of `expira_em` still opens.
  Pareamento::_relogio() = [] { return std::int64_t{1'120'000}; };
  EXPECT_FALSE(p.vencido());
  Pareamento::_relogio() = [] { return std::int64_t{1'120'001}; };
  EXPECT_TRUE(p.vencido());

  const Pacote lido = Pacote::fromJson(json{{"provedor", {{"id", "p2"}}}, {"chave", 42}, {"criado_em", 5.9}});
  EXPECT_EQ(lido.provedor.id(), "p2");
  EXPECT_EQ(lido.chave, "42");
  EXPECT_EQ(lido.criadoEm, 5);
  EXPECT_EQ(lido.expiraEm, 0);
  EXPECT_TRUE(lido.vencido());
  for (const json& ruim : {json::array(), json{{"provedor", "p"}}, json{{"chave", "k"}}, json{{"provedor", json::object()}}})
    EXPECT_ANY_THROW(Pacote::fromJson(ruim)) << ruim.dump();
}

TEST(Pareamento, WhatTheAppSealsOpensIndependentlyAndTheBoxIdsAgree) {
  const std::string codigo = "ABCD2345";
  const Pacote p = Pacote::deProvedor(perfilDoPareamento(), "sk-segredo", "Notebook");
  const std::string selado = base::rodar(Pareamento::cifrar(p, "abcd-2345"));
  EXPECT_EQ(selado.find_first_of("=+/:"), std::string::npos);

  const json aberto = json::parse(ladoIndependente({{"op", "abrir"}, {"codigo", codigo}, {"pacote", selado}}));
  EXPECT_EQ(aberto["x"], p.expiraEm);
  EXPECT_EQ(aberto["it"], 210000);
  EXPECT_EQ(aberto["claro"].get<std::string>(), p.toJson().dump());

  const std::string caixa = base::rodar(Pareamento::idDaCaixa("abcd 2345"));
  EXPECT_EQ(caixa.size(), 16u);
  EXPECT_EQ(caixa, ladoIndependente({{"op", "caixa"}, {"codigo", codigo}}));
  EXPECT_EQ(caixa, base::rodar(Pareamento::idDaCaixa(codigo)));
  EXPECT_NE(caixa, base::rodar(Pareamento::idDaCaixa("ABCD2346")));

  const std::string qr = Pareamento::textoDoQr("abcd-2345", selado);
  EXPECT_EQ(qr, "zerezipair:1:ABCD2345:" + selado);
}

TEST(Pareamento, WhatIsSealedIndependentlyOpensInTheApp) {
  const Pacote p = Pacote::deProvedor(perfilDoPareamento(), "sk-segredo", "Celular");
  const std::string selado = ladoIndependente(
      {{"op", "selar"}, {"codigo", "ABCDEFGH"}, {"claro", p.toJson().dump()}, {"x", p.expiraEm}});
  const Pacote aberto = base::rodar(Pareamento::decifrar("  " + selado + "\n", "abcd efgh"));
  EXPECT_EQ(aberto.provedor, p.provedor);
  EXPECT_EQ(aberto.chave, "sk-segredo");
  EXPECT_EQ(aberto.origem, "Celular");
  EXPECT_EQ(aberto.expiraEm, p.expiraEm);

  EXPECT_EQ(falhaAoAbrir<CodigoErrado>(selado, "ABCDEFGJ"), kPareamentoIncorreto);
}

TEST(Pareamento, IterationBoundsAreInclusive) {
  const Pacote p = Pacote::deProvedor(perfilDoPareamento(), "k", "");
  for (int it : {1000, 2000000}) {
    const std::string selado = ladoIndependente(
        {{"op", "selar"}, {"codigo", "ABCDEFGH"}, {"claro", p.toJson().dump()}, {"x", p.expiraEm}, {"it", it}});
    EXPECT_EQ(base::rodar(Pareamento::decifrar(selado, "ABCDEFGH")).chave, "k") << it;
  }
  const std::string selado = base::rodar(Pareamento::cifrar(p, "ABCDEFGH"));
  for (std::int64_t it : {999, 2000001, -5}) {
    auto cab = cabecalhoDoSelado(selado);
    cab["it"] = it;
    EXPECT_EQ(falhaAoAbrir<PareamentoIlegivel>(seladoDoCabecalho(cab), "ABCDEFGH"), kPareamentoIlegivel) << it;
  }
}

TEST(Pareamento, AChangedHeaderOrBodyDoesNotOpen) {
  const Pacote p = Pacote::deProvedor(perfilDoPareamento(), "k", "");
  const std::string selado = base::rodar(Pareamento::cifrar(p, "ABCDEFGH"));
  const std::string c = Pareamento::_deB64(cabecalhoDoSelado(selado)["c"].get<std::string>());
  const std::function<void(ordered_json&)> mudancas[] = {
      [](ordered_json& h) { h["x"] = h["x"].get<std::int64_t>() + 60000; }, // extended life
      [](ordered_json& h) { h["it"] = 210001; },
      [](ordered_json& h) { h["s"] = primitivas::b64(std::string(16, 'a')); },
      [](ordered_json& h) { h["n"] = primitivas::b64(std::string(12, 'a')); },
      [](ordered_json& h) { h["n"] = primitivas::b64(std::string(11, 'a')); },
      [c](ordered_json& h) {
        std::string outro = c;
        outro[0] = static_cast<char>(outro[0] ^ 1);
        h["c"] = primitivas::b64(outro);
      },
      [c](ordered_json& h) { h["c"] = primitivas::b64(c.substr(0, 17)); }, // 17 bytes reach the decryption
  };
  for (std::size_t i = 0; i < std::size(mudancas); ++i) {
    auto cab = cabecalhoDoSelado(selado);
    mudancas[i](cab);
    EXPECT_EQ(falhaAoAbrir<CodigoErrado>(seladoDoCabecalho(cab), "ABCDEFGH"), kPareamentoIncorreto) << i;
  }
  // The version is read as a number: 1.0 is version 1.
  auto cab = cabecalhoDoSelado(selado);
  cab["v"] = 1.0;
  EXPECT_EQ(base::rodar(Pareamento::decifrar(seladoDoCabecalho(cab), "ABCDEFGH")).chave, "k");
}

TEST(Pareamento, UnreadableAndOtherVersionPacketsAreRefusedBeforeAnyKey) {
  const Pacote p = Pacote::deProvedor(perfilDoPareamento(), "k", "");
  const std::string selado = base::rodar(Pareamento::cifrar(p, "ABCDEFGH"));
  const std::string outraVersao = "Este pacote veio de outra versão do app.";
  const struct {
    std::function<void(ordered_json&)> mudar;
    const char* texto;
  } casos[] = {
      {[](ordered_json& h) { h["v"] = 2; }, "v2"},
      {[](ordered_json& h) { h.erase("v"); }, "sem v"},
      {[](ordered_json& h) { h["v"] = "1"; }, kPareamentoIlegivel},
      {[](ordered_json& h) { h["it"] = "210000"; }, kPareamentoIlegivel},
      {[](ordered_json& h) { h.erase("x"); }, kPareamentoIlegivel},
      {[](ordered_json& h) { h["k"] = "scrypt/aes-gcm-256"; }, kPareamentoIlegivel},
      {[](ordered_json& h) { h["c"] = "não é base64"; }, kPareamentoIlegivel},
      {[](ordered_json& h) { h["s"] = "$$"; }, kPareamentoIlegivel},
      {[](ordered_json& h) { h["c"] = primitivas::b64(std::string(16, 'x')); }, kPareamentoIlegivel},
  };
  for (const auto& caso : casos) {
    auto cab = cabecalhoDoSelado(selado);
    caso.mudar(cab);
    const std::string esperado =
        std::string(caso.texto) == "v2" || std::string(caso.texto) == "sem v" ? outraVersao : caso.texto;
    EXPECT_EQ(falhaAoAbrir<PareamentoIlegivel>(seladoDoCabecalho(cab), "ABCDEFGH"), esperado) << cab.dump();
  }
  for (const std::string& ruim :
       {std::string(), std::string("!!!"), primitivas::b64("[1,2]"), primitivas::b64("{\"v\":1"), std::string("QQ")})
    EXPECT_EQ(falhaAoAbrir<PareamentoIlegivel>(ruim, "ABCDEFGH"), kPareamentoIlegivel) << ruim;

  // A malformed code fails first, whatever the packet.
  auto cab = cabecalhoDoSelado(selado);
  cab["v"] = 2;
  EXPECT_EQ(falhaAoAbrir<CodigoErrado>(seladoDoCabecalho(cab), "ABCDEFG"), "O código tem 8 letras e números.");
  EXPECT_EQ(falhaAoAbrir<CodigoErrado>("lixo", "ABCDEFG"), "O código tem 8 letras e números.");
}

TEST(Pareamento, ExpiredPacketsAreRefusedByHeaderAndByContents) {
  RelogioDoPareamento relogio;
  const Pacote p = Pacote::deProvedor(perfilDoPareamento(), "k", "");
  const std::string selado = base::rodar(Pareamento::cifrar(p, "ABCDEFGH"));

  // A past header fails on expiry before the format checks that precede
  // the derivation: an unknown scheme and a short body are not even looked at.
  auto cab = cabecalhoDoSelado(selado);
  cab["k"] = "outro";
  cab["c"] = "QQ";
  Pareamento::_relogio() = [x = p.expiraEm] { return x + 1; };
  EXPECT_EQ(falhaAoAbrir<PareamentoExpirado>(seladoDoCabecalho(cab), "ABCDEFGH"), kPareamentoExpirou);
  EXPECT_EQ(falhaAoAbrir<PareamentoExpirado>(selado, "ABCDEFGH"), kPareamentoExpirou);
  Pareamento::_relogio() = relogio.salvo;

  // Contents that expired under a header that did not, or carry no expiry.
  json passado = p.toJson();
  passado["expira_em"] = 1000;
  for (const json& claro : {passado, json{{"provedor", {{"id", "p"}}}, {"chave", "k"}}}) {
    const std::string s = ladoIndependente(
        {{"op", "selar"}, {"codigo", "ABCDEFGH"}, {"claro", claro.dump()}, {"x", p.expiraEm}});
    EXPECT_EQ(falhaAoAbrir<PareamentoExpirado>(s, "ABCDEFGH"), kPareamentoExpirou) << claro.dump();
  }
  // Sealed correctly but not a packet: the same answer as a wrong code.
  for (const char* claro : {"[]", "{\"chave\":\"k\"}", "não é json"}) {
    const std::string s =
        ladoIndependente({{"op", "selar"}, {"codigo", "ABCDEFGH"}, {"claro", claro}, {"x", p.expiraEm}});
    EXPECT_EQ(falhaAoAbrir<CodigoErrado>(s, "ABCDEFGH"), kPareamentoIncorreto) << claro;
  }
}

TEST(Pareamento, ErrorsCarryTheTextInTheLanguageOfTheMomentTheyAreRaised) {
  Idioma::aplicar("en");
  std::string texto;
  try {
    Pareamento::_exigirCodigo("abc");
  } catch (const PareamentoErro& e) {
    texto = e.mensagem();
  }
  const std::string ilegivel = falhaAoAbrir<PareamentoIlegivel>("!!!", "ABCDEFGH");
  Idioma::aplicar("pt");
  EXPECT_EQ(texto, "The code has 8 letters and numbers.");
  EXPECT_EQ(ilegivel, "I did not recognise this pairing package.");
}
