// Which conversations the service desk's filter keeps in the Messages list,
// as one table over the desk's records, the choice and the finished list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/filtro_mensagens.hpp"
#include "mensagens/telas/filtros_atendimento.hpp"

namespace regras_do_filtro_teste {
namespace {

using zerezi::FiltroAtendimento;
using zerezi::RegistroDeAtendimento;

FiltroAtendimento::Conversas mesa() {
  return {
      {"whatsapp:1|aberta", {}},
      {"whatsapp:1|vip", {.etiquetas = {"vip"}}},
      {"whatsapp:1|atrasada", {.atrasada = true}},
      {"whatsapp:1|atrasada-vip", {.atrasada = true, .etiquetas = {"vip", "7"}}},
      {"whatsapp:1|resolvida", {.resolvida = true, .atrasada = true}},
      {"whatsapp:1|adiada", {.adiada = true, .atrasada = true}},
      {"whatsapp:1|adiada-resolvida-vip", {.resolvida = true, .adiada = true, .etiquetas = {"vip"}}},
      {"line:2|vip", {.etiquetas = {"vip"}}},
  };
}

TEST(FiltroDoAtendimento, TheDefaultValueKeepsEveryConversation) {
  const auto& f = FiltroAtendimento::padrao();
  EXPECT_FALSE(f.ativo());
  for (bool concluidas : {false, true}) {
    EXPECT_TRUE(f.incluir("whatsapp:1", "qualquer", concluidas));
    EXPECT_TRUE(f.incluir("", "", concluidas));
  }
}

TEST(FiltroDoAtendimento, KeepsByRecordChoiceAndList) {
  struct Caso {
    const char* modo;
    const char* etiqueta;
    const char* contaDaEtiqueta;
    const char* conta;
    const char* conversa;
    bool comum;      // kept in an ordinary list
    bool concluidas; // kept in the finished list
  } casos[] = {
      // Nothing chosen: the desk's resolved and snoozed leave the ordinary lists.
      {"", "", "", "whatsapp:1", "aberta", true, true},
      {"", "", "", "whatsapp:1", "desconhecida", true, true},
      {"", "", "", "whatsapp:1", "resolvida", false, true},
      {"", "", "", "whatsapp:1", "adiada", false, true},
      // Snoozed: only the snoozed ones, resolved or not, in either list.
      {"adiadas", "", "", "whatsapp:1", "adiada", true, true},
      {"adiadas", "", "", "whatsapp:1", "adiada-resolvida-vip", true, true},
      {"adiadas", "", "", "whatsapp:1", "aberta", false, false},
      {"adiadas", "", "", "whatsapp:1", "desconhecida", false, false},
      // Late: late ones unless resolved or snoozed, which the finished list keeps.
      {"atrasadas", "", "", "whatsapp:1", "atrasada", true, true},
      {"atrasadas", "", "", "whatsapp:1", "resolvida", false, true},
      {"atrasadas", "", "", "whatsapp:1", "adiada", false, true},
      {"atrasadas", "", "", "whatsapp:1", "aberta", false, false},
      // A label of one inbox: nothing of another inbox, nothing the desk does not know.
      {"", "vip", "whatsapp:1", "whatsapp:1", "vip", true, true},
      {"", "vip", "whatsapp:1", "whatsapp:1", "aberta", false, false},
      {"", "vip", "whatsapp:1", "line:2", "vip", false, false},
      {"", "vip", "whatsapp:1", "whatsapp:1", "desconhecida", false, false},
      {"", "7", "whatsapp:1", "whatsapp:1", "atrasada-vip", true, true},
      {"atrasadas", "vip", "whatsapp:1", "whatsapp:1", "atrasada-vip", true, true},
      {"atrasadas", "vip", "whatsapp:1", "whatsapp:1", "vip", false, false},
      {"adiadas", "vip", "whatsapp:1", "whatsapp:1", "adiada-resolvida-vip", true, true},
      // The label's inbox alone narrows known records but does not make the filter active.
      {"", "", "whatsapp:1", "line:2", "vip", false, false},
      {"", "", "whatsapp:1", "line:2", "desconhecida", true, true},
  };
  for (const auto& c : casos) {
    const FiltroAtendimento f(mesa(), c.modo, c.etiqueta, c.contaDaEtiqueta);
    EXPECT_EQ(f.incluir(c.conta, c.conversa, false), c.comum)
        << c.modo << "/" << c.etiqueta << "/" << c.contaDaEtiqueta << " " << c.conta << "|" << c.conversa;
    EXPECT_EQ(f.incluir(c.conta, c.conversa, true), c.concluidas)
        << c.modo << "/" << c.etiqueta << "/" << c.contaDaEtiqueta << " " << c.conta << "|" << c.conversa;
  }
  EXPECT_FALSE(FiltroAtendimento(mesa(), "", "", "whatsapp:1").ativo());
  EXPECT_TRUE(FiltroAtendimento(mesa(), "", "vip", "whatsapp:1").ativo());
  EXPECT_TRUE(FiltroAtendimento(mesa(), "adiadas", "", "").ativo());
}

zerezi::ConversaMsg conversa(const std::string& id, const std::string& estado = "aberta") {
  zerezi::ConversaMsg c;
  c.contaId = "whatsapp:1";
  c.id = id;
  c.estado = estado;
  c.ultimoEm = 100;
  return c;
}

TEST(FiltroDoAtendimento, TheListAppliesItBeforeItsOwnFilterAndTheFinishedListKeepsTheDesksResolved) {
  const std::vector<zerezi::ConversaMsg> canais = {conversa("aberta"), conversa("resolvida"), conversa("adiada"),
                                                   conversa("vip", "concluida"), conversa("desconhecida")};
  const FiltroAtendimento f(mesa(), "", "", "");
  auto ids = [&](zerezi::FiltroDeMensagens filtro, const FiltroAtendimento* atendimento) {
    zerezi::CriteriosDaLista k;
    k.filtro = filtro;
    k.atendimento = atendimento;
    std::vector<std::string> r;
    for (const auto& c : zerezi::listaUnificada(canais, {}, {}, k)) r.push_back(c.chave());
    std::sort(r.begin(), r.end());
    return r;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(zerezi::FiltroDeMensagens::todas, nullptr),
            (V{"canal:whatsapp:1|aberta", "canal:whatsapp:1|adiada", "canal:whatsapp:1|desconhecida",
               "canal:whatsapp:1|resolvida"}));
  EXPECT_EQ(ids(zerezi::FiltroDeMensagens::todas, &f), (V{"canal:whatsapp:1|aberta", "canal:whatsapp:1|desconhecida"}));
  // Finished: the inbox's concluded one and the one the desk resolved; not the snoozed one.
  EXPECT_EQ(ids(zerezi::FiltroDeMensagens::concluidas, &f), (V{"canal:whatsapp:1|resolvida", "canal:whatsapp:1|vip"}));
  EXPECT_EQ(ids(zerezi::FiltroDeMensagens::concluidas, nullptr), (V{"canal:whatsapp:1|vip"}));
}

} // namespace
} // namespace regras_do_filtro_teste
