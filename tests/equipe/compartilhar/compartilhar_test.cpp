// Sharing a personal AI conversation, signed in as Ana on the stand-in team
// service: the audience chooser's rules on screen, and the share flow's
// bodies, invitations, history and notices.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/com_quem.hpp"
#include "equipe/telas/compartilhar_conversa.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "tests/equipe/pagina/apoio_pagina.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::DestinoDoCompartilhar;

using Escolha = std::optional<std::optional<DestinoDoCompartilhar>>;

// The flows own a share of what they report: one still running when a test
// ends early (its dialog closed by the tear-down) writes into no dead frame.
base::Tarefa<void> escolher(GtkWidget* contexto, bool preferirEquipe, bool soEquipe, std::shared_ptr<Escolha> saida) {
  auto e = zerezi::escolherComQuem(contexto, preferirEquipe, soEquipe);
  *saida = co_await std::move(e);
}

base::Tarefa<void> compartilhar(GtkWidget* contexto, zerezi::Conversation conversa, bool preferirEquipe,
                                std::shared_ptr<bool> fim) {
  auto f = zerezi::compartilharConversa(contexto, std::move(conversa), preferirEquipe);
  co_await std::move(f);
  *fim = true;
}

zerezi::Message mensagem(const std::string& id, const std::string& papel, std::vector<zerezi::ContentPart> partes,
                         std::int64_t quando) {
  zerezi::Message m(id, "c-plano", papel, std::move(partes), quando, quando);
  return m;
}

class Compartilhar : public teste_pagina::ComEquipes {
protected:
  void SetUp() override {
    ComEquipes::SetUp();
    char* r = g_dir_make_tmp("compartilhar-XXXXXX", nullptr);
    ASSERT_NE(r, nullptr);
    raiz = r;
    g_free(r);
    g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
    db = std::make_unique<zerezi::Db>();
    zerezi::ChatCompartilhado::instance().usar({
        .db = db.get(),
        .pessoa = [this] { return std::pair<std::string, std::string>(conta, conta.empty() ? "" : "Ana"); },
        .email = [this] { return conta.empty() ? std::string() : std::string("ana@x.com"); },
        .provedorDaConta = [] {
          return std::optional<zerezi::ChatCompartilhado::Ganchos::Provedor>({"zu", "https://x", "zu-padrao"});
        },
    });

    equipes->pessoa("u-dani", "Dani", "dani@x.com");
    equipes->pessoa("u-eva", "Eva", "eva@x.com");
    equipe = equipes->criarEquipe("u-ana", "Time");
    for (const char* m : {"u-bia", "u-caio", "u-dani", "u-eva"}) equipes->membro(equipe, m);
    base::rodar(zerezi::EquipeEstado::instance().carregar());
    ASSERT_EQ(zerezi::EquipeEstado::instance().equipes().size(), 1u);
  }

  void TearDown() override {
    for (const char* nome : {"com-quem", "pessoas-da-conversa"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
    teste::girar(30ms);
    zerezi::ChatCompartilhado::instance().reiniciarParaTeste();
    zerezi::ChatCompartilhado::instance().usar({});
    ComEquipes::TearDown();
    base::rodar(db->fechar());
    db.reset();
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }

  GtkWidget* seletor() { return dialogo("com-quem"); }
  GtkWidget* em(const std::string& nome) {
    GtkWidget* d = teste::janelaChamada("com-quem");
    return d ? teste::achar(d, nome) : nullptr;
  }
  // Waits for the chooser's redraw: the control named `nome` there, or none.
  GtkWidget* esperarEm(const std::string& nome) {
    GtkWidget* w = nullptr;
    teste::esperarAte([&] { return (w = em(nome)) != nullptr; }, 10s);
    return w;
  }
  void tocar(const std::string& nome) {
    teste::girar(10ms);
    GtkWidget* b = esperarEm(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(10ms);
  }
  bool marcado(const std::string& nome) {
    GtkWidget* b = em(nome);
    return b && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
  }
  bool ativo(const std::string& nome) {
    GtkWidget* b = em(nome);
    return b && gtk_widget_is_sensitive(b);
  }
  std::string erro() { return em("com-quem-erro") ? teste::textoDe(em("com-quem-erro")) : std::string(); }
  void digitarEmail(const std::string& texto) {
    GtkWidget* c = esperarEm("com-quem-email");
    ASSERT_NE(c, nullptr);
    gtk_entry_set_text(GTK_ENTRY(c), texto.c_str());
    g_signal_emit_by_name(c, "activate");
    teste::girar(10ms);
  }

  zerezi::Conversation gravarConversa(const std::string& provedor, const std::string& modelo, bool codigo) {
    zerezi::Conversation c("c-plano", "u-ana", provedor, modelo, "Plano do trimestre", 1, 1);
    c.codigo = codigo;
    base::rodar(db->upsertConversation(c));
    return c;
  }
  json corpo(const std::string& metodo, const std::string& caminho) {
    const auto lista = pedidos(metodo, caminho);
    return lista.empty() ? json() : json::parse(lista.back().corpo);
  }

  std::string raiz;
  std::unique_ptr<zerezi::Db> db;
  std::string equipe;
};

TEST_F(Compartilhar, OSeletorComecaNaOpcaoCertaEOTituloSegueOModo) {
  struct Caso {
    bool preferirEquipe, soEquipe, semEquipes;
    std::string escolhida; // "" for none
    const char* titulo;
  };
  const Caso casos[] = {
      {false, false, false, "com-quem-pessoal", "Compartilhar com quem?"},
      {true, false, false, "com-quem-eq:" + equipe + ":todos", "Compartilhar com quem?"},
      {true, false, true, "com-quem-pessoal", "Compartilhar com quem?"},
      {false, true, false, "com-quem-eq:" + equipe + ":todos", "Levar para qual equipe?"},
      {false, true, true, "", "Levar para qual equipe?"},
  };
  const auto times = zerezi::EquipeEstado::instance().equipes();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.titulo + std::string(" preferir=") + std::to_string(c.preferirEquipe) +
                 " sem=" + std::to_string(c.semEquipes));
    zerezi::EquipeEstado::instance().definirEquipes(c.semEquipes ? std::vector<zerezi::ResumoEquipe>{} : times);
    auto saida = std::make_shared<Escolha>();
    base::disparar(escolher(pagina, c.preferirEquipe, c.soEquipe, saida), "escolher");
    ASSERT_NE(seletor(), nullptr);
    EXPECT_EQ(teste::textoDe(em("dialogo-titulo")), c.titulo);
    if (!c.escolhida.empty()) {
      EXPECT_TRUE(marcado(c.escolhida));
    }
    EXPECT_EQ(ativo("com-quem-confirmar"), !c.escolhida.empty());
    EXPECT_EQ(em("com-quem-pessoal") != nullptr, !c.soEquipe);
    tocar("dialogo-botao-cancelar");
    ASSERT_TRUE(teste::esperarAte([&] { return saida->has_value(); }));
    EXPECT_FALSE((*saida)->has_value());
  }
  // Only the chooser that offers people asks who the person knows.
  EXPECT_EQ(pedidos("GET", "/conhecidos").size(), 3u);
}

TEST_F(Compartilhar, OGrupoPessoalCabeQuatroComOsEmailsDeFora) {
  auto saida = std::make_shared<Escolha>();
  base::disparar(escolher(pagina, false, false, saida), "escolher");
  ASSERT_NE(seletor(), nullptr);
  ASSERT_NE(esperarEm("com-quem-pessoa-u-eva"), nullptr);
  EXPECT_EQ(em("com-quem-pessoa-u-ana"), nullptr);

  for (const char* p : {"com-quem-pessoa-u-dani", "com-quem-pessoa-u-bia", "com-quem-pessoa-u-caio"}) tocar(p);
  // Four with the person: the rest, the field and its button wait.
  EXPECT_FALSE(ativo("com-quem-pessoa-u-eva"));
  EXPECT_TRUE(ativo("com-quem-pessoa-u-bia"));
  EXPECT_FALSE(ativo("com-quem-email"));
  EXPECT_FALSE(ativo("com-quem-email-mais"));
  EXPECT_EQ(teste::textoDe(em("com-quem-contador")),
            "Pessoas: 4/4 · Depois dá para copiar um link de convite em Pessoas.");
  tocar("com-quem-pessoa-u-caio");
  EXPECT_TRUE(ativo("com-quem-pessoa-u-eva"));
  EXPECT_TRUE(ativo("com-quem-email"));

  digitarEmail("sem-arroba.com");
  EXPECT_EQ(erro(), "Informe um e-mail válido.");
  digitarEmail("  Fora@Exemplo.COM ");
  EXPECT_EQ(erro(), "");
  EXPECT_NE(esperarEm("com-quem-ficha-fora@exemplo.com"), nullptr);
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(em("com-quem-email"))), std::string());
  // Full again with the address: nothing more fits.
  EXPECT_FALSE(ativo("com-quem-email"));
  EXPECT_FALSE(ativo("com-quem-pessoa-u-eva"));
  // Taking the chip out frees the place; the same address twice stays one.
  tocar("com-quem-ficha-fora@exemplo.com");
  EXPECT_EQ(em("com-quem-ficha-fora@exemplo.com"), nullptr);
  digitarEmail("fora@exemplo.com");
  digitarEmail("fora@exemplo.com");
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(em("com-quem-email"))), std::string());
  EXPECT_EQ(erro(), "");

  tocar("com-quem-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return saida->has_value(); }));
  ASSERT_TRUE((*saida)->has_value());
  const DestinoDoCompartilhar& d = ***saida;
  EXPECT_FALSE(d.equipeId.has_value());
  EXPECT_EQ(d.equipeNome, "");
  EXPECT_TRUE(d.membros.empty());
  EXPECT_EQ(d.pessoas, (std::vector<std::string>{"u-dani", "u-bia"}));
  EXPECT_EQ(d.emails, (std::vector<std::string>{"fora@exemplo.com"}));
}

TEST_F(Compartilhar, PessoasDaEquipePedemAlguemMarcadoETrocarDeOpcaoLimpaAsMarcas) {
  auto saida = std::make_shared<Escolha>();
  base::disparar(escolher(pagina, true, false, saida), "escolher");
  ASSERT_NE(seletor(), nullptr);
  const std::string escolher = "com-quem-eq:" + equipe + ":escolher";
  const std::string todos = "com-quem-eq:" + equipe + ":todos";
  tocar(escolher);
  ASSERT_NE(esperarEm("com-quem-pessoa-u-bia"), nullptr);
  EXPECT_EQ(em("com-quem-pessoa-u-ana"), nullptr);
  tocar("com-quem-confirmar");
  EXPECT_EQ(erro(), "Escolha pelo menos uma pessoa da equipe.");
  EXPECT_NE(teste::janelaChamada("com-quem"), nullptr);

  tocar("com-quem-pessoa-u-bia");
  EXPECT_EQ(erro(), "");
  tocar(escolher); // the same option keeps the ticks
  EXPECT_TRUE(marcado("com-quem-pessoa-u-bia"));
  tocar(todos);
  tocar(escolher);
  ASSERT_NE(esperarEm("com-quem-pessoa-u-bia"), nullptr);
  EXPECT_FALSE(marcado("com-quem-pessoa-u-bia"));
  // The members came once for the dialog's life.
  EXPECT_EQ(pedidos("GET", "/" + equipe).size(), 1u);

  tocar("com-quem-pessoa-u-eva");
  tocar("com-quem-pessoa-u-caio");
  tocar("com-quem-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return saida->has_value(); }));
  ASSERT_TRUE((*saida)->has_value());
  EXPECT_EQ((**saida)->equipeId, std::optional<std::string>(equipe));
  EXPECT_EQ((**saida)->equipeNome, "Time");
  EXPECT_EQ((**saida)->membros, (std::vector<std::string>{"u-eva", "u-caio"}));
  EXPECT_TRUE((**saida)->pessoas.empty());
}

TEST_F(Compartilhar, MembrosQueNaoCarregamMostramOErroNoSeletor) {
  equipes->falhar("GET", "/" + equipe, 500, R"({"error":{"type":"x","message":"Equipe fora do ar."}})");
  auto saida = std::make_shared<Escolha>();
  base::disparar(escolher(pagina, true, false, saida), "escolher");
  ASSERT_NE(seletor(), nullptr);
  tocar("com-quem-eq:" + equipe + ":escolher");
  ASSERT_TRUE(teste::esperarAte([&] { return erro() == "Equipe fora do ar."; }, 10s)) << erro();
  tocar("dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return saida->has_value(); }));
}

TEST(HistoricoParaCompartilhar, SoOTextoPublicoDeQuemFalaSemSegredos) {
  const std::string M = zerezi::RedatorDeSegredos::kMarcador;
  using zerezi::ContentPart;
  const std::vector<zerezi::Message> mensagens = {
      mensagem("m1", "system", {ContentPart::text("Seja breve.")}, 1),
      mensagem("m2", "user", {ContentPart::text("  Minha chave é sk-abcdefghijklmnopqrst, guarde.  ")}, 2),
      mensagem("m3", "assistant",
               {ContentPart::text("Resposta " + zerezi::blocoDeContextoInterno("memória do projeto", "memoria") +
                                  "final."),
                ContentPart::image("image/png", "/tmp/x.png")},
               3),
      mensagem("m4", "assistant", {ContentPart::text("[nota interna de recuperação] tente de novo")}, 4),
      mensagem("m5", "user", {ContentPart::text("   ")}, 5),
      mensagem("m6", "summary", {ContentPart::text("Resumo")}, 6),
      mensagem("m7", "user", {ContentPart::text("linha um"), ContentPart::text("linha dois")}, 7),
  };
  const json h = zerezi::historicoParaCompartilhar(mensagens);
  const json esperado = json::array({
      {{"papel", "user"}, {"texto", "Minha chave é " + M + ", guarde."}, {"cid", "m2"}},
      {{"papel", "assistant"}, {"texto", "Resposta final."}, {"cid", "m3"}},
      {{"papel", "user"}, {"texto", "linha um\nlinha dois"}, {"cid", "m7"}},
  });
  EXPECT_EQ(h, esperado) << h.dump(1);
  EXPECT_EQ(zerezi::historicoParaCompartilhar({mensagens[0], mensagens[4]}), json::array());
}

TEST_F(Compartilhar, UmGrupoPessoalLevaOHistoricoConvidaOsDeForaEAbreOChat) {
  auto c = gravarConversa("zu", " zu-rapido ", true);
  base::rodar(db->upsertMessage(mensagem("m1", "user", {zerezi::ContentPart::text("Qual a meta?")}, 2)));
  base::rodar(db->upsertMessage(
      mensagem("m2", "assistant", {zerezi::ContentPart::text("Crescer. api_key=abc123")}, 3)));
  servico.esquecerPedidos();
  auto fim = std::make_shared<bool>(false);
  base::disparar(compartilhar(pagina, c, false, fim), "compartilhar");
  ASSERT_NE(seletor(), nullptr);
  tocar("com-quem-pessoa-u-bia");
  // Bia is already in the group: her invitation is refused, the next still goes.
  digitarEmail("bia@x.com");
  digitarEmail("dois@fora.com");
  tocar("com-quem-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));

  const json enviado = corpo("POST", "/compartilhar");
  ASSERT_TRUE(enviado.is_object());
  EXPECT_EQ(enviado["titulo"], "Plano do trimestre");
  EXPECT_EQ(enviado["modelo"], "zu-rapido");
  EXPECT_EQ(enviado["modo"], "code");
  EXPECT_EQ(enviado["origem"], "c-plano");
  EXPECT_EQ(enviado["pessoas"], json::array({"u-bia"}));
  EXPECT_EQ(enviado["mensagens"],
            json::array({{{"papel", "user"}, {"texto", "Qual a meta?"}, {"cid", "m1"}},
                         {{"papel", "assistant"},
                          {"texto", "Crescer. api_key=" + std::string(zerezi::RedatorDeSegredos::kMarcador)},
                          {"cid", "m2"}}}));
  const auto sala = zerezi::ChatCompartilhado::instance().salaDe("c-plano");
  ASSERT_TRUE(sala.has_value());
  // The room holds the person, Bia and the history, as others will read it.
  const json& msgs = equipes->mensagensDaSala(*sala);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[1].value("texto", ""), "Crescer. api_key=" + std::string(zerezi::RedatorDeSegredos::kMarcador));
  const std::string pessoal = equipes->dadosDaSala(*sala).value("equipe_id", "");
  std::vector<json> convites;
  for (const auto& p : pedidos("POST", "/" + pessoal + "/convites")) convites.push_back(json::parse(p.corpo));
  EXPECT_EQ(convites, (std::vector<json>{{{"email", "bia@x.com"}}, {{"email", "dois@fora.com"}}}));
  ASSERT_EQ(equipes->convites(pessoal).size(), 1u);
  EXPECT_EQ(equipes->convites(pessoal)[0].value("email", ""), "dois@fora.com");
}

TEST_F(Compartilhar, ComAEquipeVaiParaAsSalasDelaComOsMembrosEscolhidos) {
  struct Caso {
    const char* provedor;
    const char* modelo;
    const char* esperado;
    bool escolher; // chosen members, else the whole team
  };
  // The room answers with the conversation's model only on the account's own provider.
  const Caso casos[] = {{"outro", "gpt-x", "Zerezi", true}, {"zu", "   ", "Zerezi", false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.provedor);
    zerezi::ChatCompartilhado::instance().reiniciarParaTeste();
    auto c = gravarConversa(caso.provedor, caso.modelo, false);
    base::rodar(db->upsertMessage(mensagem("m0", "system", {zerezi::ContentPart::text("Seja breve.")}, 1)));
    base::rodar(db->upsertMessage(mensagem("m1", "user", {zerezi::ContentPart::text("Qual a meta?")}, 2)));
    servico.esquecerPedidos();
    auto fim = std::make_shared<bool>(false);
    base::disparar(compartilhar(pagina, c, true, fim), "compartilhar");
    ASSERT_NE(seletor(), nullptr);
    EXPECT_TRUE(marcado("com-quem-eq:" + equipe + ":todos"));
    if (caso.escolher) {
      tocar("com-quem-eq:" + equipe + ":escolher");
      tocar("com-quem-pessoa-u-caio");
    }
    tocar("com-quem-confirmar");
    ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
    EXPECT_TRUE(mostra("Conversa compartilhada com Time."));
    const json enviado = corpo("POST", "/" + equipe + "/salas");
    ASSERT_TRUE(enviado.is_object());
    EXPECT_EQ(enviado["tipo"], "ia");
    EXPECT_EQ(enviado["modelo"], caso.esperado);
    EXPECT_EQ(enviado["modo"], "chat");
    EXPECT_EQ(enviado["origem"], "c-plano");
    EXPECT_EQ(enviado["membros"], caso.escolher ? json::array({"u-caio"}) : json::array());
    EXPECT_EQ(enviado["mensagens"], json::array({{{"papel", "user"}, {"texto", "Qual a meta?"}, {"cid", "m1"}}}));
    EXPECT_TRUE(pedidos("POST", "/compartilhar").empty());
    const auto sala = zerezi::ChatCompartilhado::instance().salaDe("c-plano");
    ASSERT_TRUE(sala.has_value());
    // The team's room holds who sees it and the history, as the others will read it.
    const json& dados = equipes->dadosDaSala(*sala);
    EXPECT_EQ(dados.value("origem", ""), "c-plano");
    EXPECT_EQ(dados.value("todos", true), !caso.escolher);
    EXPECT_EQ(dados.value("membros", json()), caso.escolher ? json::array({"u-ana", "u-caio"}) : json::array());
    const json& msgs = equipes->mensagensDaSala(*sala);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].value("texto", ""), "Qual a meta?");
    EXPECT_EQ(msgs[0].value("autor_id", ""), "u-ana");
  }
}

TEST_F(Compartilhar, FalhaViraAvisoETrocaDeContaEncerraEmSilencio) {
  auto c = gravarConversa("zu", "zu-padrao", false);
  equipes->falhar("POST", "/compartilhar", 500, R"({"error":{"type":"x","message":"Serviço cheio."}})");
  auto fim = std::make_shared<bool>(false);
  base::disparar(compartilhar(pagina, c, false, fim), "compartilhar");
  ASSERT_NE(seletor(), nullptr);
  tocar("com-quem-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Serviço cheio."); }));
  EXPECT_FALSE(zerezi::ChatCompartilhado::instance().salaDe("c-plano").has_value());

  // Another account signs in while the chooser is open: nothing is sent.
  servico.esquecerPedidos();
  *fim = false;
  base::disparar(compartilhar(pagina, c, false, fim), "compartilhar");
  ASSERT_NE(seletor(), nullptr);
  conta = "u-bia";
  tocar("com-quem-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_TRUE(pedidos("POST", "/compartilhar").empty());
}

TEST_F(Compartilhar, UmaConversaJaCompartilhadaNaoPedeDeNovo) {
  auto c = gravarConversa("zu", "zu-padrao", false);
  const std::string sala = equipes->criarSala(equipe, "ia", "Plano", "u-ana", {}, {{"origem", "c-plano"}});
  zerezi::CaixaDaEquipe::instance().definirConversas(
      {zerezi::ConversaDaCaixa(json{{"id", sala}, {"tipo", "ia"}, {"origem", "c-plano"}, {"nome", "Plano"}})});
  servico.esquecerPedidos();
  auto fim = std::make_shared<bool>(false);
  base::disparar(compartilhar(pagina, c, false, fim), "compartilhar");
  // Its people open instead of the chooser, and the flow lasts until they close.
  GtkWidget* pessoas = dialogo("pessoas-da-conversa");
  ASSERT_NE(pessoas, nullptr);
  EXPECT_EQ(teste::janelaChamada("com-quem"), nullptr);
  EXPECT_TRUE(teste::esperarAte([&] { return !pedidos("GET", "/sala/" + sala + "/pessoas").empty(); }));
  EXPECT_FALSE(*fim);
  gtk_widget_destroy(pessoas);
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_TRUE(pedidos("POST", "/compartilhar").empty());
  EXPECT_TRUE(pedidos("GET", "/conhecidos").empty());
}

TEST_F(Compartilhar, OsPredicadosDosMenus) {
  EXPECT_TRUE(zerezi::podeAdicionarPessoas());
  EXPECT_TRUE(zerezi::podeCompartilharComEquipe());
  zerezi::EquipeEstado::instance().definirEquipes({});
  EXPECT_FALSE(zerezi::podeCompartilharComEquipe());
  conta.clear();
  EXPECT_FALSE(zerezi::podeAdicionarPessoas());
}

} // namespace
