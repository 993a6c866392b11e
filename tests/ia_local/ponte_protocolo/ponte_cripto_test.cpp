#include "ia_local/ponte/ponte_cripto.hpp"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "sync/primitivas_cripto.hpp"

using namespace zerezi;

namespace ponte_cripto_teste {

const std::string kPc = "AbCdEfGhIjKlMnOp";
const std::string kAp = "ap-telefone|1";

std::string b64(std::string_view b) { return primitivas::b64(b); }
std::string deB64(std::string_view t) {
  std::string r;
  EXPECT_TRUE(primitivas::deB64(t, r)) << t;
  return r;
}

// Every text with one bit flipped, one per byte position.
std::vector<std::string> comUmBitTrocado(const std::string& selado) {
  const auto bytes = deB64(selado);
  std::vector<std::string> r;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = bytes;
    b[i] = char(b[i] ^ (1 << (i % 8)));
    r.push_back(b64(b));
  }
  return r;
}

struct Pares {
  ParDaPonte pc = PonteCripto::novoPar();
  ParDaPonte ap = PonteCripto::novoPar();
};

TEST(PonteCripto, KeyPairsAndBothEndsAgree) {
  Pares p;
  ASSERT_EQ(p.pc.privada.size(), 32u);
  ASSERT_EQ(p.pc.publica.size(), 32u);
  EXPECT_NE(p.pc.privada, p.ap.privada);
  EXPECT_EQ(PonteCripto::publicaDe(p.pc.privada), p.pc.publica);
  const auto segredo = PonteCripto::aleatorio(16);
  const auto noPc = PonteCripto::chaveDoPareamento(kAp, p.pc.privada, kPc, p.ap.publica, segredo);
  const auto noAp = PonteCripto::chaveDoPareamento(kAp, p.ap.privada, kPc, p.pc.publica, segredo);
  EXPECT_EQ(noPc.size(), 32u);
  EXPECT_EQ(noPc, noAp);
  const auto dispPc = PonteCripto::segredoDoAparelho(kAp, p.pc.privada, kPc, p.ap.publica);
  EXPECT_EQ(dispPc, PonteCripto::segredoDoAparelho(kAp, p.ap.privada, kPc, p.pc.publica));
  // Every input takes part: another id, another secret or another key gives another key.
  EXPECT_NE(dispPc, noPc);
  EXPECT_NE(PonteCripto::segredoDoAparelho("outro", p.pc.privada, kPc, p.ap.publica), dispPc);
  EXPECT_NE(PonteCripto::segredoDoAparelho(kAp, p.pc.privada, "BbCdEfGhIjKlMnOp", p.ap.publica), dispPc);
  EXPECT_NE(PonteCripto::chaveDoPareamento(kAp, p.pc.privada, kPc, p.ap.publica, PonteCripto::aleatorio(16)), noPc);
  EXPECT_NE(PonteCripto::aleatorio(16), PonteCripto::aleatorio(16));
}

TEST(PonteCripto, BadPublicKeysAreRefused) {
  const auto privada = PonteCripto::novoPar().privada;
  std::string umDaOrdemBaixa(32, '\0');
  umDaOrdemBaixa[0] = 1;
  for (const auto& publica : {std::string(31, 'a'), std::string(33, 'a'), std::string(32, '\0'), umDaOrdemBaixa,
                              std::string()}) {
    SCOPED_TRACE(publica.size());
    for (const auto& derivar : std::vector<std::function<void()>>{
             [&] { PonteCripto::derivar("info", privada, publica, "sal"); },
             [&] { PonteCripto::chaveDoPareamento(kAp, privada, kPc, publica, std::string(16, 's')); },
             [&] { PonteCripto::segredoDoAparelho(kAp, privada, kPc, publica); }}) {
      try {
        derivar();
        ADD_FAILURE() << "derived";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "chave pública inválida");
      }
    }
  }
  // An own key missing would otherwise make the agreement use a fresh one.
  EXPECT_THROW(PonteCripto::derivar("info", "", PonteCripto::novoPar().publica, "sal"), std::invalid_argument);
}

TEST(PonteCripto, PairingSealOpensOnlyWithItsKeyAndItsDirection) {
  const auto chave = PonteCripto::aleatorio(32);
  JsonDaPonte nome = {{"nome", "Telefone da Ana"}, {"plat", "android"}};
  const auto selado = PonteCripto::selar(chave, nome, PonteCripto::aadDoPareamento(kPc, kAp));
  EXPECT_EQ(deB64(selado).size(), 12 + nome.dump().size() + 16);
  EXPECT_NE(selado, PonteCripto::selar(chave, nome, PonteCripto::aadDoPareamento(kPc, kAp)));
  EXPECT_EQ(PonteCripto::abrir(chave, selado, PonteCripto::aadDoPareamento(kPc, kAp)), nome);

  const std::vector<std::pair<std::string, std::string>> errados = {
      {chave, PonteCripto::aadDaResposta(kPc, kAp)},
      {chave, PonteCripto::aadDoPareamento(kPc, "outro")},
      {chave, PonteCripto::aadDoPareamento("BbCdEfGhIjKlMnOp", kAp)},
      {chave, ""},
      {PonteCripto::aleatorio(32), PonteCripto::aadDoPareamento(kPc, kAp)},
  };
  for (const auto& [k, aad] : errados) EXPECT_THROW(PonteCripto::abrir(k, selado, aad), PonteCifraErro) << aad;
  const auto aad = PonteCripto::aadDoPareamento(kPc, kAp);
  for (const auto& t : comUmBitTrocado(selado)) EXPECT_THROW(PonteCripto::abrir(chave, t, aad), PonteCifraErro);
  // The answer's and the attempt's associated data never coincide.
  EXPECT_NE(PonteCripto::aadDaResposta(kPc, kAp), aad);
  EXPECT_TRUE(aad.find(kPc) != std::string::npos && aad.ends_with(kAp));
}

TEST(PonteCripto, WhatIsNotASealedObjectIsOneError) {
  const auto chave = PonteCripto::aleatorio(32);
  const auto aad = PonteCripto::aadDoPareamento(kPc, kAp);
  std::vector<std::string> textos = {"", "###", b64(std::string(27, 'x')), b64(std::string(28, 'x')),
                                     b64(std::string(200, 'x'))};
  for (const auto& naoObjeto : {JsonDaPonte::array({1, 2}), JsonDaPonte(42), JsonDaPonte("texto")})
    textos.push_back(PonteCripto::selar(chave, naoObjeto, aad));
  // A valid seal of bytes that are not JSON.
  const auto nonce = PonteCripto::aleatorio(12);
  textos.push_back(b64(nonce + primitivas::selarGcm(chave, nonce, aad, "{\"a\":")));
  for (const auto& t : textos) {
    try {
      PonteCripto::abrir(chave, t, aad);
      ADD_FAILURE() << t;
    } catch (const PonteCifraErro& e) {
      EXPECT_STREQ(e.what(), "quadro cifrado inválido");
    }
  }
}

struct DuasPontas {
  std::string nc = PonteCripto::aleatorio(16);
  std::string ns = PonteCripto::aleatorio(16);
  std::string segredo = PonteCripto::aleatorio(32);
  SessaoCifrada pc{nc, ns, segredo, true};
  SessaoCifrada ap{nc, ns, segredo, false};
};

TEST(SessaoCifrada, CountersKeepTheOrderAndRefuseReplays) {
  DuasPontas s;
  std::vector<std::string> linhas;
  const auto enviar = [&](std::string t) { linhas.push_back(std::move(t)); };
  s.ap.selarEEnviar({{"op", "ping"}}, enviar);
  s.ap.selarEEnviar({{"op", "estado"}}, enviar);
  s.ap.selarEEnviar({{"op", "maquina"}}, enviar);
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(deB64(linhas[0]).size(), JsonDaPonte({{"op", "ping"}}).dump().size() + 16);

  // Swapped: the second cannot open first, and the failure moves nothing.
  EXPECT_THROW(s.pc.abrir(linhas[1]), PonteCifraErro);
  EXPECT_EQ(s.pc.abrir(linhas[0])["op"], "ping");
  EXPECT_THROW(s.pc.abrir(linhas[0]), PonteCifraErro);
  for (const auto& t : comUmBitTrocado(linhas[1])) EXPECT_THROW(s.pc.abrir(t), PonteCifraErro);
  EXPECT_THROW(s.pc.abrir(b64(std::string(15, 'x'))), PonteCifraErro);
  EXPECT_THROW(s.pc.abrir("não b64"), PonteCifraErro);
  EXPECT_EQ(s.pc.abrir(linhas[1])["op"], "estado");
  EXPECT_EQ(s.pc.abrir(linhas[2])["op"], "maquina");

  // The other direction has its own keys and counters: a device's own text
  // never opens on the device.
  const auto resposta = s.pc.selar({{"op", "pong"}});
  EXPECT_THROW(s.ap.abrir(linhas[0]), PonteCifraErro);
  EXPECT_EQ(s.ap.abrir(resposta)["op"], "pong");

  // Another session with the same secret but new nonces does not open these.
  SessaoCifrada outra(PonteCripto::aleatorio(16), s.ns, s.segredo, true);
  EXPECT_THROW(outra.abrir(linhas[0]), PonteCifraErro);
}

TEST(SessaoCifrada, AFailedHandOverStillSpendsTheCounter) {
  DuasPontas s;
  EXPECT_THROW(s.ap.selarEEnviar({{"op", "ping"}}, [](std::string) { throw std::runtime_error("canal fechado"); }),
               std::runtime_error);
  std::string linha;
  s.ap.selarEEnviar({{"op", "estado"}}, [&](std::string t) { linha = std::move(t); });
  // Counter 2 was used, so the computer (expecting 1) refuses it: no nonce is ever sealed twice.
  EXPECT_THROW(s.pc.abrir(linha), PonteCifraErro);
}

// The device's side written in Python over `cryptography`: same labels,
// same nonce layout, same X25519 results.
struct RodadaPython {
  int status = -1;
  std::string saida;
  std::string erros;
};

RodadaPython rodarPython(const std::string& entrada) {
  RodadaPython r;
  GError* erro = nullptr;
  const char* argv[] = {"python3", ZEREZI_CRUZAMENTO_DA_PONTE, nullptr};
  GSubprocess* p = g_subprocess_newv(argv,
                                     GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                      G_SUBPROCESS_FLAGS_STDERR_PIPE),
                                     &erro);
  if (!p) {
    r.erros = erro ? erro->message : "spawn";
    g_clear_error(&erro);
    return r;
  }
  char* saida = nullptr;
  char* erros = nullptr;
  if (g_subprocess_communicate_utf8(p, entrada.c_str(), nullptr, &saida, &erros, &erro) &&
      g_subprocess_get_if_exited(p))
    r.status = g_subprocess_get_exit_status(p);
  if (saida) r.saida = saida;
  if (erros) r.erros = erros;
  g_free(saida);
  g_free(erros);
  g_clear_error(&erro);
  g_object_unref(p);
  return r;
}

TEST(PonteCriptoCruzada, SealsOpenBothWaysWithPythonsCryptography) {
  Pares p;
  const auto segredoDoConvite = PonteCripto::aleatorio(17);
  const auto nc = PonteCripto::aleatorio(16);
  const auto ns = PonteCripto::aleatorio(16);

  // This side is the computer.
  const auto chave = PonteCripto::chaveDoPareamento(kAp, p.pc.privada, kPc, p.ap.publica, segredoDoConvite);
  const auto segredo = PonteCripto::segredoDoAparelho(kAp, p.pc.privada, kPc, p.ap.publica);
  const JsonDaPonte pareado = {{"ok", true}, {"nome", "Escritório"}};
  SessaoCifrada sessao(nc, ns, segredo, true);
  const std::vector<JsonDaPonte> doPc = {
      {{"op", "pong"}},
      {{"op", "sse"}, {"id", "c1"}, {"x", "data: {\"choices\":[{\"delta\":{\"content\":\"olá 🌍\"}}]}\n\n"}},
      {{"op", "fim"}, {"id", "c1"}}};
  JsonDaPonte tarefa;
  tarefa["pc"] = kPc;
  tarefa["ap"] = kAp;
  tarefa["pcPriv"] = b64(p.pc.privada);
  tarefa["apPriv"] = b64(p.ap.privada);
  tarefa["segredo"] = b64(segredoDoConvite);
  tarefa["nc"] = b64(nc);
  tarefa["ns"] = b64(ns);
  tarefa["pareado"] = PonteCripto::selar(chave, pareado, PonteCripto::aadDaResposta(kPc, kAp));
  tarefa["doPc"] = JsonDaPonte::array();
  for (const auto& o : doPc) sessao.selarEEnviar(o, [&](std::string t) { tarefa["doPc"].push_back(std::move(t)); });
  tarefa["nomeDoAparelho"] = {{"nome", "  Telefone ção  "}, {"plat", "android"}};
  tarefa["paraOPc"] = JsonDaPonte::array({JsonDaPonte{{"op", "estado"}},
                                          JsonDaPonte{{"op", "chat"},
                                                      {"id", "c2"},
                                                      {"corpo", {{"stream", true}, {"messages", JsonDaPonte::array()}}}},
                                          JsonDaPonte{{"op", "cancelar"}, {"id", "c2"}}});

  const auto r = rodarPython(tarefa.dump());
  if (r.status == 77) GTEST_SKIP() << "python3 has no 'cryptography' package";
  if (r.status == -1 && r.saida.empty()) GTEST_SKIP() << "python3 did not run: " << r.erros;
  ASSERT_EQ(r.status, 0) << r.erros;
  const auto py = JsonDaPonte::parse(r.saida);

  EXPECT_EQ(deB64(py["publicaAp"].get<std::string>()), p.ap.publica);
  EXPECT_EQ(deB64(py["publicaPc"].get<std::string>()), p.pc.publica);
  EXPECT_EQ(deB64(py["chavePareamento"].get<std::string>()), chave);
  EXPECT_EQ(deB64(py["segredo"].get<std::string>()), segredo);
  EXPECT_EQ(py["pareado"], pareado);
  ASSERT_EQ(py["abertos"].size(), doPc.size());
  for (std::size_t i = 0; i < doPc.size(); ++i) EXPECT_EQ(py["abertos"][i], doPc[i]);

  // Python's seals open here, in order, once each.
  const auto parear = py["parear"].get<std::string>();
  EXPECT_EQ(PonteCripto::abrir(chave, parear, PonteCripto::aadDoPareamento(kPc, kAp)), tarefa["nomeDoAparelho"]);
  EXPECT_THROW(PonteCripto::abrir(chave, parear, PonteCripto::aadDoPareamento(kPc, "ap-outro")), PonteCifraErro);
  EXPECT_THROW(PonteCripto::abrir(chave, parear, PonteCripto::aadDaResposta(kPc, kAp)), PonteCifraErro);
  const auto& doAparelho = py["doAparelho"];
  ASSERT_EQ(doAparelho.size(), 3u);
  EXPECT_EQ(sessao.abrir(doAparelho[0].get<std::string>()), tarefa["paraOPc"][0]);
  EXPECT_THROW(sessao.abrir(doAparelho[0].get<std::string>()), PonteCifraErro);
  auto trocado = deB64(doAparelho[1].get<std::string>());
  trocado[3] = char(trocado[3] ^ 0x10);
  EXPECT_THROW(sessao.abrir(b64(trocado)), PonteCifraErro);
  EXPECT_EQ(sessao.abrir(doAparelho[1].get<std::string>()), tarefa["paraOPc"][1]);
  EXPECT_EQ(sessao.abrir(doAparelho[2].get<std::string>()), tarefa["paraOPc"][2]);
}

} // namespace ponte_cripto_teste
