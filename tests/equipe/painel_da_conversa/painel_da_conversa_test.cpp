// The details panel of a room, its profile dialog and a shared room's
// details sheet, over the stand-in team service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/midias_da_conversa.hpp"
#include "equipe/telas/painel_da_conversa.hpp"
#include "equipe/telas/perfil_da_conversa.hpp"
#include "tests/equipe/painel_da_conversa/apoio_painel.hpp"

namespace {

using nlohmann::json;
using zerezi::MidiasDaConversa;

class PainelDaConversa : public teste_painel::ComSala {
protected:
  void TearDown() override {
    zerezi::painel_da_conversa::escolhaDaFoto() = {};
    std::error_code e;
    std::filesystem::remove_all(pasta, e);
    ComSala::TearDown();
  }
  GtkWidget* painel(json sala, MidiasDaConversa midias = {}) {
    return naPagina(zerezi::PainelDaConversa(std::move(sala), std::move(midias), {}, [this] { ++mudancas; },
                                             [this] { ++saidas; }));
  }
  GtkWidget* w(GtkWidget* raiz, const std::string& nome) { return teste::achar(raiz, nome); }
  std::string arquivo(const std::string& nome, std::size_t bytes) {
    std::filesystem::create_directories(pasta);
    const std::string caminho = pasta + "/" + nome;
    std::ofstream(caminho, std::ios::binary) << std::string(bytes, 'x');
    return caminho;
  }
  void escolherFoto(std::string caminho) {
    zerezi::painel_da_conversa::escolhaDaFoto() = [caminho](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
      co_return caminho;
    };
  }

  int mudancas = 0, saidas = 0;
  std::string pasta = ::testing::TempDir() + "painel-da-conversa-fotos";
};

TEST_F(PainelDaConversa, CadaTipoDeSalaMostraSeuTituloSubtituloEAcoes) {
  struct Caso {
    json sala;
    std::vector<std::string> ha, naoHa;
    std::string nome, subtitulo;
  };
  const json pessoas = json::array({{{"id", "u-ana"}, {"nome", "Ana"}}, {{"id", "u-bia"}, {"nome", "Bia"}}});
  const Caso casos[] = {
      {{{"id", "s1"}, {"tipo", "direta"}, {"nome", "Bia"}, {"descricao", "oculta"}, {"pode_gerenciar", true},
        {"contato", {{"id", "u-bia"}, {"online", true}}}},
       {"painel-limpar", "painel-acao-fixar", "painel-acao-silenciar", "painel-acao-arquivar"},
       {"painel-dados-descricao", "painel-dados-foto", "painel-secao-pessoas", "painel-acao-pessoas", "painel-sair",
        "painel-excluir"},
       "Bia",
       "online"},
      {{{"id", "s2"}, {"tipo", "canal"}, {"nome", "geral"}, {"equipe_nome", "Time"}, {"pessoas", pessoas},
        {"meu_papel_equipe", "admin"}, {"pode_gerenciar", true}, {"pode_excluir", true}},
       {"painel-dados-descricao", "painel-dados-foto", "painel-secao-pessoas", "painel-adicionar-pessoas",
        "painel-arquivar-canal", "painel-excluir"},
       {"painel-sair", "painel-limpar", "painel-tirar"},
       "# geral",
       "Canal · Time · 2 pessoas"},
      // Someone who cannot manage sees neither the editing nor "Adicionar pessoas"; a blank description is left out.
      {{{"id", "s3"}, {"tipo", "grupo"}, {"nome", "Projeto"}, {"descricao", "  "}, {"pessoas", pessoas},
        {"meu_papel_equipe", "membro"}},
       {"painel-secao-pessoas", "painel-sair", "painel-limpar"},
       {"painel-dados-descricao", "painel-dados-foto", "painel-adicionar-pessoas", "painel-arquivar-canal",
        "painel-excluir"},
       "Projeto",
       "Grupo · 2 pessoas"},
  };
  for (const auto& c : casos) {
    GtkWidget* p = painel(c.sala);
    for (const auto& nome : c.ha) EXPECT_NE(w(p, nome), nullptr) << c.nome << ": " << nome;
    for (const auto& nome : c.naoHa) EXPECT_EQ(w(p, nome), nullptr) << c.nome << ": " << nome;
    EXPECT_EQ(teste::textoDe(w(p, "painel-dados-nome")), c.nome);
    EXPECT_EQ(teste::textoDe(w(p, "painel-dados-subtitulo")), c.subtitulo) << c.nome;
    EXPECT_TRUE(teste::controlesMalNomeados(p).empty()) << c.nome;
    gtk_widget_destroy(p);
  }
  // A channel whose creator wrote the mark in its name is not marked twice.
  GtkWidget* p = painel({{"id", "s4"}, {"tipo", "canal"}, {"nome", "#  vendas"}, {"pessoas", pessoas}});
  EXPECT_EQ(teste::textoDe(w(p, "painel-dados-nome")), "# vendas");
  gtk_widget_destroy(p);
}

TEST_F(PainelDaConversa, AsMarcasDaSalaMudamRotuloEDestaque) {
  const json sala = {{"id", "s1"}, {"tipo", "grupo"}, {"nome", "G"}, {"fixada", true}, {"silenciada", true},
                     {"arquivada", false}};
  GtkWidget* p = painel(sala);
  struct Caso {
    const char* chave;
    const char* rotulo;
    bool ativa;
  };
  const Caso casos[] = {{"painel-acao-fixar", "Fixada", true},
                        {"painel-acao-silenciar", "Silenciada", true},
                        {"painel-acao-arquivar", "Arquivar", false}};
  for (const auto& c : casos) {
    GtkWidget* b = w(p, c.chave);
    ASSERT_NE(b, nullptr) << c.chave;
    EXPECT_NE(textos(b).find(c.rotulo), std::string::npos) << c.chave;
    EXPECT_EQ(gtk_style_context_has_class(gtk_widget_get_style_context(b), "ativa"), c.ativa) << c.chave;
  }
}

TEST_F(PainelDaConversa, MidiasEPessoasMostramOsPrimeirosEContamTodos) {
  MidiasDaConversa m;
  for (int i = 0; i < 3; ++i) m.imagens.push_back({{"id", "img" + std::to_string(i)}, {"tipo", "image/png"}});
  m.arquivos = {{{"nome", "plano.pdf"}, {"tamanho", 1536}}, {{"nome", "nota.txt"}, {"tamanho", 1023}}};
  m.links = {"https://exemplo.com/a"};
  json pessoas = json::array();
  for (int i = 0; i < 12; ++i)
    pessoas.push_back({{"id", "p" + std::to_string(i)}, {"nome", "Pessoa " + std::to_string(i)}, {"online", i == 0}});
  pessoas[1]["id"] = "u-ana";
  json sala = {{"id", "s1"}, {"tipo", "grupo"}, {"nome", "G"}, {"pessoas", pessoas}, {"pode_gerenciar", true},
               {"dono_conversa", "p0"}};
  GtkWidget* p = painel(sala, m);
  EXPECT_TRUE(textos(w(p, "painel-secao-midias")).starts_with("Mídia, arquivos e links · 6|"));
  EXPECT_NE(w(p, "perfil-imagem-2"), nullptr);
  EXPECT_NE(textos(w(p, "perfil-arquivo-0")).find("plano.pdf|1 KB"), std::string::npos);
  EXPECT_NE(textos(w(p, "perfil-arquivo-1")).find("nota.txt|0 KB"), std::string::npos);
  GtkWidget* secao = w(p, "painel-secao-pessoas");
  EXPECT_EQ(teste::textoDe(w(secao, "secao-do-painel-titulo")), "Pessoas · 12");
  EXPECT_EQ(teste::todos(secao, [](GtkWidget* x) { return g_str_has_prefix(gtk_widget_get_name(x), "perfil-pessoa-"); })
                .size(),
            8u);
  EXPECT_EQ(w(secao, "perfil-pessoa-p8"), nullptr);
  // The owner reads as the owner even online; the signed-in person as "Você".
  EXPECT_EQ(textos(w(secao, "perfil-pessoa-p0")), "Pessoa 0|Dono da conversa");
  EXPECT_EQ(textos(w(secao, "perfil-pessoa-u-ana")), "Você");
  EXPECT_NE(textos(secao).find("Gerenciar"), std::string::npos);
  gtk_widget_destroy(p);

  sala["total_pessoas"] = 30;
  sala["pode_gerenciar"] = false;
  p = painel(sala, {});
  EXPECT_EQ(teste::textoDe(w(w(p, "painel-secao-pessoas"), "secao-do-painel-titulo")), "Pessoas · 30");
  EXPECT_NE(textos(w(p, "painel-secao-pessoas")).find("Ver todas"), std::string::npos);
  EXPECT_EQ(textos(w(p, "painel-secao-midias")), "Mídia, arquivos e links · 0|Nada enviado ainda.");
  gtk_widget_destroy(p);

  sala["toda_equipe"] = true;
  p = painel(sala, {});
  EXPECT_EQ(teste::textoDe(w(w(p, "painel-secao-pessoas"), "secao-do-painel-titulo")), "Pessoas");
}

TEST_F(PainelDaConversa, SoLinksWebOuDeEmailSaemParaONavegador) {
  MidiasDaConversa m;
  m.links = {"https://exemplo.com/a", "javascript:alert(1)", "file:///etc/passwd", "mailto:ana@x.com"};
  GtkWidget* p = painel({{"id", "s1"}, {"tipo", "grupo"}, {"nome", "G"}}, m);
  for (int i = 0; i < 4; ++i) {
    GtkWidget* link = w(p, "perfil-link-" + std::to_string(i));
    ASSERT_NE(link, nullptr) << i;
    gtk_button_clicked(GTK_BUTTON(link));
  }
  ASSERT_TRUE(teste::esperarAte([&] { return abertas.size() >= 2; }));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(abertas, (std::vector<std::string>{"https://exemplo.com/a", "mailto:ana@x.com"}));
}

TEST_F(PainelDaConversa, AFotoNovaVaiComSeuTipoEAsGrandesDemaisNemSaem) {
  const std::string sala = equipes->criarSala(equipe, "grupo", "Projeto", "u-ana", {"u-ana", "u-bia"});
  std::vector<json> patches;
  servico.responder("PATCH", "/zu/equipe/sala/" + sala, [&patches](const fakes::PedidoAoServico& p) {
    patches.push_back(json::parse(p.corpo));
    return fakes::RespostaDoServico{200, "{}"};
  });
  json mapa = mapaDe(sala);
  mapa["pode_gerenciar"] = true;
  struct Caso {
    std::string nome;
    std::size_t bytes;
    std::optional<std::string> tipo; // none: refused before any request
  };
  const Caso casos[] = {
      {"grande.png", 5 * 1024 * 1024, std::nullopt},
      {"um-a-mais.png", 4194305, std::nullopt},
      {"FOTO.PNG", 4194304, "image/png"},
      {"anim.gif", 10, "image/jpeg"},
      {"x.webp", 10, "image/webp"},
  };
  GtkWidget* p = painel(mapa);
  std::size_t enviados = 0;
  for (const auto& c : casos) {
    escolherFoto(arquivo(c.nome, c.bytes));
    gtk_button_clicked(GTK_BUTTON(w(p, "painel-dados-foto")));
    if (!c.tipo) {
      ASSERT_TRUE(teste::esperarAte([&] { return mostra("Anexo grande demais (até 4 MB)."); })) << c.nome;
      teste::girar(std::chrono::milliseconds(50));
      EXPECT_EQ(patches.size(), enviados) << c.nome;
      continue;
    }
    ASSERT_TRUE(teste::esperarAte([&] { return patches.size() == enviados + 1 && mudancas == int(enviados) + 1; }))
        << c.nome;
    ++enviados;
    const json& foto = patches.back().at("foto");
    EXPECT_EQ(foto.at("tipo"), *c.tipo);
    gsize n = 0;
    guchar* bytes = g_base64_decode(foto.at("base64").get<std::string>().c_str(), &n);
    EXPECT_EQ(n, c.bytes) << c.nome;
    g_free(bytes);
  }
}

TEST_F(PainelDaConversa, ADescricaoSaiAparadaEUmaRecusaViraAviso) {
  const std::string sala = equipes->criarSala(equipe, "grupo", "Projeto", "u-ana", {"u-ana", "u-bia"});
  json mapa = mapaDe(sala);
  mapa["pode_gerenciar"] = true;
  mapa["descricao"] = "antes";
  GtkWidget* p = painel(mapa);
  for (const bool aceita : {true, false}) {
    servico.responder("PATCH", "/zu/equipe/sala/" + sala,
                      aceita ? fakes::RespostaDoServico{200, "{}"}
                             : fakes::RespostaDoServico{403, R"({"error":{"type":"sem_permissao","message":"Sem permissão aqui."}})"});
    gtk_button_clicked(GTK_BUTTON(w(p, "painel-dados-descricao")));
    GtkWidget* d = dialogo("equipe-pedir-texto");
    ASSERT_NE(d, nullptr);
    GtkWidget* campo = w(d, "equipe-campo-texto");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), aceita ? "antes" : "antes");
    gtk_entry_set_text(GTK_ENTRY(campo), "  Plano do trimestre  ");
    gtk_button_clicked(GTK_BUTTON(w(d, "equipe-salvar-texto")));
    ASSERT_TRUE(teste::esperarAte([&] { return corpos("PATCH", "/sala/" + sala).size() == (aceita ? 1u : 2u); }));
    EXPECT_EQ(corpos("PATCH", "/sala/" + sala).back(), (json{{"descricao", "Plano do trimestre"}}));
    if (aceita) {
      ASSERT_TRUE(teste::esperarAte([&] { return mudancas == 1; }));
    } else {
      ASSERT_TRUE(teste::esperarAte([&] { return mostra("Sem permissão aqui."); }));
      EXPECT_EQ(mudancas, 1);
    }
  }
}

TEST_F(PainelDaConversa, AsAcoesPassamPelasAcoesDaConversa) {
  const std::string sala = equipes->criarSala(equipe, "grupo", "Projeto", "u-ana", {"u-ana", "u-bia"});
  GtkWidget* p = painel(mapaDe(sala));
  gtk_button_clicked(GTK_BUTTON(w(p, "painel-acao-fixar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !corpos("POST", "/sala/" + sala + "/prefs").empty(); }));
  EXPECT_EQ(corpos("POST", "/sala/" + sala + "/prefs").back(), (json{{"fixada", true}}));
}

// ---- the profile and the shared room's sheet ----

using teste_painel::Resultado;
using teste_painel::esperarPerfil;

TEST_F(PainelDaConversa, OPerfilSeRecarregaDepoisDeUmaMudancaESeFechaComSaiu) {
  const std::string sala = equipes->criarSala(equipe, "grupo", "Projeto", "u-ana", {"u-ana", "u-bia"});
  int recargas = 0;
  zerezi::RecarregarSala recarregar = [&, sala]() -> base::Tarefa<std::optional<json>> {
    ++recargas;
    json m = mapaDe(sala);
    m["fixada"] = true;
    co_return m;
  };
  auto r = std::make_shared<Resultado>();
  base::disparar(esperarPerfil(r, zerezi::mostrarPerfilDaConversa(pagina, {}, recarregar, mapaDe(sala))), "perfil");
  GtkWidget* d = dialogo("perfil-da-conversa");
  ASSERT_NE(d, nullptr);
  GtkWidget* p = w(d, "equipe-perfil");
  ASSERT_NE(p, nullptr);
  int altura = 0;
  gtk_window_get_size(GTK_WINDOW(d), nullptr, &altura);
  EXPECT_LE(altura, 720);
  // No header: the dialog closes itself.
  EXPECT_EQ(w(p, "painel-dados-fechar"), nullptr);
  EXPECT_NE(textos(w(p, "painel-acao-fixar")).find("Fixar"), std::string::npos);
  gtk_button_clicked(GTK_BUTTON(w(p, "painel-acao-fixar")));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* b = w(p, "painel-acao-fixar");
    return recargas == 1 && b && textos(b).find("Fixada") != std::string::npos;
  }));

  gtk_button_clicked(GTK_BUTTON(w(p, "painel-sair")));
  GtkWidget* pergunta = dialogo("equipe-confirmacao");
  ASSERT_NE(pergunta, nullptr);
  gtk_button_clicked(GTK_BUTTON(w(pergunta, "equipe-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return r->fim; }, std::chrono::seconds(10)));
  EXPECT_EQ(r->valor, std::optional<std::string>("saiu"));
  EXPECT_EQ(pedidos("POST", "/sala/" + sala + "/sair").size(), 1u);
}

TEST_F(PainelDaConversa, OsDadosDeUmaSalaCompartilhadaAbremSoParaUmaSalaConhecida) {
  base::rodar(zerezi::abrirDadosDoChatCompartilhado(pagina, "0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(teste::janelaChamada("dados-compartilhado-0123456789abcdef0123456789abcdef-janela"), nullptr);

  const std::string sala = equipes->criarSala(equipe, "ia", "Plano", "u-ana", {"u-ana", "u-bia"});
  json conversa = mapaDe(sala);
  zerezi::CaixaDaEquipe::instance().definirConversas({zerezi::ConversaDaCaixa(conversa)});
  auto fim = std::make_shared<bool>(false);
  base::disparar(
      [](std::shared_ptr<bool> fim, GtkWidget* ctx, std::string id) -> base::Tarefa<void> {
        auto t = zerezi::abrirDadosDoChatCompartilhado(ctx, id);
        co_await std::move(t);
        *fim = true;
      }(fim, pagina, sala),
      "dados");
  GtkWidget* folha = dialogo("dados-compartilhado-" + sala + "-janela");
  ASSERT_NE(folha, nullptr);
  int largura = 0;
  gtk_window_get_size(GTK_WINDOW(folha), &largura, nullptr);
  EXPECT_EQ(largura, 360);
  GtkWidget* p = w(folha, "dados-compartilhado-" + sala);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(teste::textoDe(w(p, "painel-dados-nome")), "Plano");
  // A change from the sheet keeps it open.
  gtk_button_clicked(GTK_BUTTON(w(p, "painel-acao-fixar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !corpos("POST", "/sala/" + sala + "/prefs").empty(); }));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(teste::janelaChamada("dados-compartilhado-" + sala + "-janela"), folha);
  gtk_button_clicked(GTK_BUTTON(w(folha, "painel-dados-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }));
  EXPECT_EQ(teste::janelaChamada("dados-compartilhado-" + sala + "-janela"), nullptr);
}

} // namespace
