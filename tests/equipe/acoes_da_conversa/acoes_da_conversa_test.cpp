// A room's actions over the stand-in team service, signed in as Ana (the
// team's owner): the request each action sends, the dialogs before it, the
// notices after it and when the host hears of it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/telas/acoes_da_conversa.hpp"
#include "tests/equipe/pagina/apoio_pagina.hpp"

namespace {

using nlohmann::json;

class AcoesDaConversa : public teste_pagina::ComEquipes {
protected:
  void SetUp() override {
    ComEquipes::SetUp();
    equipe = equipes->criarEquipe("u-ana", "Time");
    equipes->membro(equipe, "u-bia");
    grupo = equipes->criarSala(equipe, "grupo", "Projeto", "u-ana", {"u-ana", "u-bia"});
    canal = equipes->criarSala(equipe, "canal", "Geral", "u-ana");
  }
  void TearDown() override {
    for (const char* nome : {"equipe-confirmacao", "equipe-pedir-texto", "equipe-tempo-de-silencio"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
    ComEquipes::TearDown();
  }

  struct Resultado {
    int mudou = 0, saiu = 0;
  };
  // Runs the action on `sala` while `responder` answers the dialog it opens.
  Resultado agir(const std::string& acao, json sala, std::function<void()> responder = {}) {
    Resultado r;
    base::EscopoDeTarefas escopo;
    bool fim = false;
    auto tarefa = [&]() -> base::Tarefa<void> {
      auto a = zerezi::executarAcaoDaConversa(pagina, acao, sala,
                                              {.aoMudar = [&] { ++r.mudou; }, .aoSair = [&] { ++r.saiu; }});
      co_await std::move(a);
      fim = true;
    };
    escopo.disparar(tarefa(), "acao");
    if (responder) responder();
    EXPECT_TRUE(teste::esperarAte([&] { return fim; })) << acao;
    return r;
  }
  void confirmar() {
    GtkWidget* d = dialogo("equipe-confirmacao");
    ASSERT_NE(d, nullptr);
    clicar(d, "equipe-confirmar");
  }
  std::function<void()> escrever(const std::string& texto) {
    return [this, texto] {
      GtkWidget* d = dialogo("equipe-pedir-texto");
      ASSERT_NE(d, nullptr);
      GtkWidget* campo = teste::achar(d, "equipe-campo-texto");
      ASSERT_NE(campo, nullptr);
      EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "Projeto");
      gtk_entry_set_text(GTK_ENTRY(campo), texto.c_str());
      clicar(d, "equipe-salvar-texto");
    };
  }
  std::vector<json> corpos(const std::string& metodo, const std::string& caminho) const {
    std::vector<json> r;
    for (const auto& p : pedidos(metodo, caminho)) r.push_back(p.corpo.empty() ? json() : json::parse(p.corpo));
    return r;
  }
  json mapa(const std::string& sala, json extra = json::object()) {
    json m = *equipes->sala(sala);
    m["meu_papel_equipe"] = "dono";
    for (const auto& [k, v] : extra.items()) m[k] = v;
    return m;
  }

  std::string equipe, grupo, canal;
};

TEST_F(AcoesDaConversa, RenomearAparaEIgnoraNomesCurtos) {
  for (const char* curto : {"a", "  b  ", ""}) agir("renomear", mapa(grupo), escrever(curto));
  EXPECT_TRUE(pedidos("PATCH", "/sala/" + grupo).empty());
  const auto r = agir("renomear", mapa(grupo), escrever(" ab "));
  EXPECT_EQ(corpos("PATCH", "/sala/" + grupo), (std::vector<json>{{{"nome", "ab"}}}));
  EXPECT_EQ(r.mudou, 1);
  EXPECT_EQ(r.saiu, 0);
}

TEST_F(AcoesDaConversa, MarcasMandamOContrarioDoQueOMapaDiz) {
  struct Caso {
    const char* acao;
    json extra;
    json corpo;
    const char* aviso;
  };
  const Caso casos[] = {
      {"fixar", json::object(), {{"fixada", true}}, nullptr},
      {"fixar", {{"fixada", true}}, {{"fixada", false}}, nullptr},
      // Unmuting asks nothing.
      {"silenciar", {{"silenciada", true}}, {{"silenciar_horas", 0}}, nullptr},
      {"arquivar", json::object(), {{"arquivada", true}}, "Conversa arquivada. Ela fica em Arquivadas."},
      {"arquivar", {{"arquivada", true}}, {{"arquivada", false}}, "Conversa desarquivada."},
  };
  std::size_t n = 0;
  for (const auto& c : casos) {
    const auto r = agir(c.acao, mapa(grupo, c.extra));
    const auto enviados = corpos("POST", "/sala/" + grupo + "/prefs");
    ASSERT_EQ(enviados.size(), ++n) << c.acao;
    EXPECT_EQ(enviados.back(), c.corpo);
    EXPECT_EQ(r.mudou, 1);
    if (c.aviso) {
      EXPECT_TRUE(teste::esperarAte([&] { return mostra(c.aviso); })) << c.aviso;
    }
  }
  EXPECT_EQ(equipes->marcasDaSala(grupo, "u-ana").value("arquivada", true), false);
}

TEST_F(AcoesDaConversa, SilenciarOfereceTresTempos) {
  struct Caso {
    const char* botao;
    int horas;
  };
  std::size_t n = 0;
  for (const auto& c : {Caso{"equipe-silenciar-8", 8}, Caso{"equipe-silenciar-168", 168},
                        Caso{"equipe-silenciar-sempre", -1}}) {
    agir("silenciar", mapa(grupo), [&] {
      GtkWidget* d = dialogo("equipe-tempo-de-silencio");
      ASSERT_NE(d, nullptr);
      clicar(d, c.botao);
    });
    const auto enviados = corpos("POST", "/sala/" + grupo + "/prefs");
    ASSERT_EQ(enviados.size(), ++n);
    EXPECT_EQ(enviados.back(), (json{{"silenciar_horas", c.horas}}));
  }
  // Dismissed: nothing sent.
  agir("silenciar", mapa(grupo), [&] {
    GtkWidget* d = dialogo("equipe-tempo-de-silencio");
    ASSERT_NE(d, nullptr);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
  });
  EXPECT_EQ(corpos("POST", "/sala/" + grupo + "/prefs").size(), n);
}

TEST_F(AcoesDaConversa, ConfirmacoesSaidaEFalhas) {
  // Refused: nothing sent, nobody told.
  auto r = agir("sair", mapa(grupo), [&] {
    GtkWidget* d = dialogo("equipe-confirmacao");
    ASSERT_NE(d, nullptr);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  });
  EXPECT_TRUE(pedidos("POST", "/sala/" + grupo + "/sair").empty());
  EXPECT_EQ(r.saiu, 0);

  // An open channel cannot be left: the service's text, no aoSair, no aoMudar.
  r = agir("sair", mapa(canal), [&] { confirmar(); });
  EXPECT_EQ(pedidos("POST", "/sala/" + canal + "/sair").size(), 1u);
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Ninguém sai de um canal aberto da equipe."); }));
  EXPECT_EQ(r.saiu, 0);
  EXPECT_EQ(r.mudou, 0);

  // Archiving a channel asks; unarchiving does not.
  r = agir("arquivar-canal", mapa(canal), [&] { confirmar(); });
  r = agir("arquivar-canal", mapa(canal, {{"arquivada_sala", true}}));
  EXPECT_EQ(corpos("POST", "/sala/" + canal + "/arquivar"),
            (std::vector<json>{{{"arquivar", true}}, {{"arquivar", false}}}));

  // Deleting for oneself and then for everyone: both leave the room.
  r = agir("limpar", mapa(grupo), [&] { confirmar(); });
  EXPECT_EQ(corpos("POST", "/sala/" + grupo + "/prefs"), (std::vector<json>{{{"limpar", true}}}));
  EXPECT_EQ(r.saiu, 1);
  r = agir("excluir", mapa(grupo), [&] { confirmar(); });
  EXPECT_EQ(pedidos("DELETE", "/sala/" + grupo).size(), 1u);
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Conversa excluída."); }));
  EXPECT_EQ(r.saiu, 1);
  EXPECT_EQ(equipes->sala(grupo), nullptr);
}

TEST_F(AcoesDaConversa, TrocaDeContaNoMeioNaoMandaNada) {
  agir("sair", mapa(grupo), [&] {
    GtkWidget* d = dialogo("equipe-confirmacao");
    ASSERT_NE(d, nullptr);
    conta = "u-bia";
    clicar(d, "equipe-confirmar");
  });
  EXPECT_TRUE(pedidos("POST", "/sala/" + grupo + "/sair").empty());
}

} // namespace
