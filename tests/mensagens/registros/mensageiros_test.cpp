// Messaging accounts and what each channel kind allows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensageiros.hpp"

using nlohmann::json;
using zerezi::ContaMensageiro;
using zerezi::MensagemMsg;
using zerezi::Mensageiros;

namespace mensageiros_teste {

TEST(ContaMensageiro, GettersFallBackOnlyWhenAKeyIsMissing) {
  const ContaMensageiro nua(json{{"id", "telegram:9"}, {"canal", "telegram"}});
  EXPECT_EQ(nua.canalNome(), "telegram");
  EXPECT_EQ(nua.apelido(), "telegram");
  EXPECT_EQ(nua.papel(), "ver");
  EXPECT_FALSE(nua.possoResponder());
  EXPECT_EQ(nua.pessoas(), 1);
  EXPECT_FALSE(nua.compartilhada());
  EXPECT_TRUE(nua.dominios().empty());

  const ContaMensageiro cheia(json::parse(R"({
      "id": "site:1", "canal": "site", "canal_nome": "Chat", "apelido": "", "papel": "responder",
      "compartilhada": 1, "pessoas": 3.9, "dominios": ["Loja.com.br", "loja.com.br/x", 3, "", "outra.com"],
      "pista": "p", "origem_nome": "o", "cor": "#fff", "recursos_mensagens": ["reagir"],
      "bridge_chatwoot": true, "extra": {"a": 1}})"));
  EXPECT_EQ(cheia.canalNome(), "Chat");
  EXPECT_EQ(cheia.apelido(), ""); // present but empty stays empty
  EXPECT_FALSE(cheia.compartilhada());
  EXPECT_EQ(cheia.pessoas(), 3);
  EXPECT_EQ(cheia.dominios(), (std::vector<std::string>{"loja.com.br", "outra.com"}));
  EXPECT_EQ(cheia.recursosMensagens(), std::vector<std::string>{"reagir"});
  EXPECT_TRUE(cheia.bridgeChatwoot());
  EXPECT_EQ(cheia.cor(), "#fff");
  EXPECT_EQ(cheia.json()["extra"]["a"], 1); // kept as received
  const ContaMensageiro nada;
  EXPECT_EQ(nada.id(), "");
  EXPECT_EQ(nada.papel(), "ver");
}

TEST(ContaMensageiro, RoleTests) {
  struct Caso {
    const char* papel;
    bool responder, administrar, dono;
  };
  const Caso casos[] = {{"dono", true, true, true},
                        {"administrar", true, true, false},
                        {"responder", true, false, false},
                        {"ver", false, false, false},
                        {"Dono", false, false, false},
                        {"", false, false, false}};
  for (const auto& c : casos) {
    const ContaMensageiro conta(json{{"papel", c.papel}});
    EXPECT_EQ(conta.possoResponder(), c.responder) << c.papel;
    EXPECT_EQ(conta.possoAdministrar(), c.administrar) << c.papel;
    EXPECT_EQ(conta.souDono(), c.dono) << c.papel;
  }
}

TEST(ContaMensageiro, OriginLabel) {
  const ContaMensageiro site(json{{"canal", "site"}, {"apelido", "Loja"}, {"dominios", {"loja.com.br"}}});
  EXPECT_EQ(site.origem(), "loja.com.br");
  EXPECT_EQ(site.origem("https://blog.loja.com.br/a"), "blog.loja.com.br");
  const ContaMensageiro doisSites(json{{"canal", "site"}, {"apelido", "Loja"}, {"dominios", {"a.com", "b.com"}}});
  EXPECT_EQ(doisSites.origem(), "Loja");
  const ContaMensageiro zap(json{{"canal", "whatsapp"}, {"apelido", "Loja"}, {"pista", "9999"}});
  EXPECT_EQ(zap.origem(), "Loja · 9999");
}

TEST(Mensageiros, RegistryAndKinds) {
  std::vector<std::string> ordem;
  for (const auto& [k, m] : Mensageiros::registro()) {
    ordem.push_back(k);
    EXPECT_EQ(m->canal(), k);
    EXPECT_EQ(Mensageiros::de(k), m) << "the shared instance";
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"whatsapp", "line", "telegram", "messenger", "instagram", "site"}));

  struct Caso {
    const char* canal;
    const char* nome;
    std::uint32_t cor;
    bool janela, humano, anexo, audio, encaminha, inicia, modelos;
  };
  const Caso casos[] = {
      {"whatsapp", "WhatsApp", 0xFF25D366, true, false, true, true, true, true, true},
      {"line", "LINE", 0xFF06C755, false, false, false, false, false, false, false},
      {"telegram", "Telegram", 0xFF26A5E4, false, false, true, true, false, false, false},
      {"messenger", "Messenger", 0xFF0866FF, true, true, true, true, true, false, false},
      {"instagram", "Instagram", 0xFFE1306C, true, true, true, true, true, false, false},
      {"site", "Site", 0xFF4F46E5, false, false, true, true, true, false, false},
      {"pombo", "pombo", 0xFF64748B, false, false, true, true, false, true, false},
      {"", "", 0xFF64748B, false, false, true, true, false, true, false},
  };
  for (const auto& c : casos) {
    const auto m = Mensageiros::de(c.canal);
    EXPECT_EQ(m->canal(), c.canal);
    EXPECT_EQ(m->nome(), c.nome);
    EXPECT_EQ(m->cor(), c.cor) << c.canal;
    EXPECT_EQ(m->temJanela24h(), c.janela) << c.canal;
    EXPECT_EQ(m->humanoAte7Dias(), c.humano) << c.canal;
    EXPECT_EQ(m->aceitaAnexo(), c.anexo) << c.canal;
    EXPECT_EQ(m->aceitaAudio(), c.audio) << c.canal;
    EXPECT_EQ(m->encaminhaMensagens(), c.encaminha) << c.canal;
    EXPECT_EQ(m->podeIniciarConversa(), c.inicia) << c.canal;
    EXPECT_EQ(m->usaModelos(), c.modelos) << c.canal;
    EXPECT_FALSE(m->icone().empty());
  }
  EXPECT_EQ(Mensageiros::de("pombo")->icone(), Mensageiros::de("fax")->icone());
  EXPECT_EQ(Mensageiros::de("whatsapp")->dicaNovaConversa(), "5511987654321");
  EXPECT_EQ(Mensageiros::de("whatsapp")->rotuloDoId("5511"), "+5511");
  EXPECT_EQ(Mensageiros::de("whatsapp")->rotuloDoId("grupo-1"), "grupo-1");
  EXPECT_EQ(Mensageiros::de("telegram")->rotuloDoId("5511"), "");
  EXPECT_EQ(Mensageiros::de("pombo")->rotuloDoId("x:1"), "x:1");
}

MensagemMsg mensagem(const char* conta, const char* id, const char* tipo, const char* midia, const char* texto) {
  MensagemMsg m;
  m.contaId = conta;
  m.id = id;
  m.tipo = tipo;
  m.midiaId = midia;
  m.texto = texto;
  return m;
}

TEST(Mensageiros, WhoMayReact) {
  const json base = {{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "responder"},
                     {"recursos_mensagens", {"reagir"}}};
  const auto zap = Mensageiros::de("whatsapp");
  const auto ok = mensagem("whatsapp:1", "wamid.X", "text", "", "oi");
  EXPECT_TRUE(zap->podeReagir(ContaMensageiro(base), ok));

  auto semRecurso = base;
  semRecurso["recursos_mensagens"] = json::array();
  auto soVer = base;
  soVer["papel"] = "ver";
  auto outraConta = base;
  outraConta["id"] = "whatsapp:2";
  EXPECT_FALSE(zap->podeReagir(ContaMensageiro(semRecurso), ok));
  EXPECT_FALSE(zap->podeReagir(ContaMensageiro(soVer), ok));
  EXPECT_FALSE(zap->podeReagir(ContaMensageiro(outraConta), ok));
  EXPECT_FALSE(zap->podeReagir(ContaMensageiro(base), mensagem("whatsapp:1", "local-1", "text", "", "oi")));
  auto nota = ok;
  nota.interna = true;
  EXPECT_FALSE(zap->podeReagir(ContaMensageiro(base), nota));
  auto oculta = ok;
  oculta.ocultada = true;
  EXPECT_FALSE(zap->podeReagir(ContaMensageiro(base), oculta));

  auto messenger = base;
  messenger["id"] = "messenger:1";
  messenger["canal"] = "messenger";
  EXPECT_FALSE(Mensageiros::de("messenger")
                   ->podeReagir(ContaMensageiro(messenger), mensagem("messenger:1", "wamid.X", "text", "", "oi")));
  // The account's kind must be the checking kind too.
  EXPECT_FALSE(Mensageiros::de("whatsapp")
                   ->podeReagir(ContaMensageiro(messenger), mensagem("messenger:1", "wamid.X", "text", "", "oi")));
}

TEST(Mensageiros, WhatMayBeForwarded) {
  struct Caso {
    const char* tipo;
    const char* midia;
    const char* texto;
    const char* sim; // kinds that forward it
  };
  const Caso casos[] = {
      {"text", "", "oi", "whatsapp messenger instagram site"},
      {"text", "", "   ", ""},
      {"text", "m", "oi", ""},
      {"image", "m", "", "whatsapp messenger instagram site"},
      {"video", "m", "", "whatsapp messenger instagram site"},
      {"document", "m", "", "whatsapp messenger instagram site"},
      {"audio", "m", "", "whatsapp messenger instagram site"},
      {"audio", "", "", ""},
      {"sticker", "m", "", ""},
      {"location", "m", "Rua", ""},
  };
  for (const auto& c : casos) {
    for (const auto& [k, m] : Mensageiros::registro()) {
      const bool esperado = std::string(" ") .append(c.sim).append(" ").find(" " + k + " ") != std::string::npos;
      EXPECT_EQ(m->podeEncaminhar(mensagem("x:1", "i", c.tipo, c.midia, c.texto)), esperado)
          << k << " " << c.tipo << " " << c.midia;
    }
    EXPECT_FALSE(Mensageiros::de("pombo")->podeEncaminhar(mensagem("x:1", "i", c.tipo, c.midia, c.texto)));
  }
  auto nota = mensagem("x:1", "i", "text", "", "oi");
  nota.interna = true;
  EXPECT_FALSE(Mensageiros::de("whatsapp")->podeEncaminhar(nota));
  auto oculta = mensagem("site:1", "i", "text", "", "filho da puta");
  EXPECT_FALSE(Mensageiros::de("site")->podeEncaminhar(oculta));
}

} // namespace mensageiros_teste
