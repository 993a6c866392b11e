// The project memory page over fixed panels and fake actions: what a person
// may touch without a writable session, the waiting notice, the proposal's
// round trip, one action at a time, and results dropped once the identity
// moved on.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/memoria_projeto_page/memoria_projeto_page.hpp"

namespace {

using namespace zerezi;
using teste::achar;

// What the page asked for, and a gate that holds the actions open.
struct Falsos {
  int carregou = 0;
  std::vector<std::string> propostas;
  int aplicou = 0;
  int rejeitou = 0;
  std::vector<bool> automatica, checkpoints;
  std::vector<std::string> voltou, juntou;
  std::unique_ptr<base::Sinal> portao;
  bool falhar = false;
  DadosPainelMemoriaProjeto proximo;
};

base::Tarefa<void> passarPeloPortao(std::shared_ptr<Falsos> f) {
  if (f->portao) {
    auto espera = f->portao->esperar();
    co_await espera;
  }
  if (f->falhar) throw std::runtime_error("falhou");
}

base::Tarefa<DadosPainelMemoriaProjeto> carregarFalso(std::shared_ptr<Falsos> f) {
  auto p = passarPeloPortao(f);
  co_await std::move(p);
  ++f->carregou;
  co_return f->proximo;
}

base::Tarefa<PropostaPainelMemoriaProjeto> proporFalso(std::shared_ptr<Falsos> f, std::string texto) {
  auto p = passarPeloPortao(f);
  co_await std::move(p);
  f->propostas.push_back(texto);
  co_return PropostaPainelMemoriaProjeto{"+" + texto, PropostaMemoriaProjeto(std::nullopt, "ana", texto, "proj")};
}

base::Tarefa<void> registrar(std::shared_ptr<Falsos> f, std::function<void()> anotar) {
  auto p = passarPeloPortao(f);
  co_await std::move(p);
  anotar();
}

DadosPainelMemoriaProjeto painelCheio() {
  DadosPainelMemoriaProjeto d;
  d.memoria = "# Memória\nusar pnpm";
  d.diarios = {{".zerezi/historico/2026-03-07.md", "entrada"}};
  d.resumos = {{".zerezi/historico/2026-03-06.md", "resumo"}};
  d.checkpoints = {{"backup:b1", "Desfazer esta etapa", 1000, true}, {"ponto-git-1", "Etapa 1", 2000, false}};
  d.carregado = true;
  d.temGit = true;
  return d;
}

class PaginaDaMemoria : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    while (GtkWidget* d = teste::janelaChamada("memoria-confirmar")) gtk_widget_destroy(d);
    if (janela) gtk_widget_destroy(janela);
    teste::girar(std::chrono::milliseconds(20));
  }

  EntradasMemoriaProjetoPage entradas(DadosPainelMemoriaProjeto dados, bool podeEscrever,
                                      IdentidadeMemoriaProjeto id = {"ana", 1, "c1", "proj"}) {
    auto f = falsos;
    EntradasMemoriaProjetoPage e;
    e.dados = std::move(dados);
    e.podeEscrever = podeEscrever;
    e.identidade = id;
    e.identidadeValida = [f](const IdentidadeMemoriaProjeto&) { return true; };
    e.carregar = [f] { return carregarFalso(f); };
    e.propor = [f](std::string t) { return proporFalso(f, std::move(t)); };
    e.aplicar = [f](PropostaPainelMemoriaProjeto) { return registrar(f, [f] { ++f->aplicou; }); };
    e.rejeitar = [f] { return registrar(f, [f] { ++f->rejeitou; }); };
    e.definirAutomatica = [f](bool v) { return registrar(f, [f, v] { f->automatica.push_back(v); }); };
    e.definirCheckpoints = [f](bool v) { return registrar(f, [f, v] { f->checkpoints.push_back(v); }); };
    e.voltar = [f](CheckpointPainelMemoriaProjeto c) { return registrar(f, [f, c] { f->voltou.push_back(c.id); }); };
    e.juntar = [f](CheckpointPainelMemoriaProjeto c) { return registrar(f, [f, c] { f->juntou.push_back(c.id); }); };
    return e;
  }

  void abrir(EntradasMemoriaProjetoPage e) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 800);
    pagina = MemoriaProjetoPage(std::move(e));
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    teste::girar(std::chrono::milliseconds(20));
  }

  GtkWidget* w(const char* nome) { return achar(pagina, nome); }
  bool visivel(const char* nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  bool ativo(const char* nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x) && gtk_widget_is_sensitive(x);
  }
  void clicar(const char* nome) {
    GtkWidget* x = w(nome);
    ASSERT_NE(x, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(x));
  }
  void aba(int i) { clicar(("memoria-aba-" + std::to_string(i)).c_str()); }
  std::vector<GtkWidget*> chamados(const char* nome) {
    return teste::todos(pagina, [nome](GtkWidget* x) { return std::string(nome) == gtk_widget_get_name(x); });
  }
  std::string linhaDoAviso() {
    GtkWidget* l = w("memoria-linha-do-aviso");
    if (!l || !gtk_widget_get_visible(l)) return "";
    GtkWidget* e = w("memoria-erro");
    GtkWidget* a = w("memoria-aviso");
    return teste::textoDe(e ? e : a);
  }
  std::string primeiroDoConteudo() {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w("memoria-conteudo")));
    std::string r = filhos ? gtk_widget_get_name(GTK_WIDGET(filhos->data)) : "";
    g_list_free(filhos);
    return r;
  }
  void digitar(const std::string& texto) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("memoria-editor"))), texto.c_str(), -1);
  }
  bool ocupada() { return visivel("memoria-ocupada"); }

  std::shared_ptr<Falsos> falsos = std::make_shared<Falsos>();
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
};

TEST_F(PaginaDaMemoria, SemSessaoQueGraveTudoSeLeENadaSeEscreve) {
  auto d = painelCheio();
  d.proposta = PropostaPainelMemoriaProjeto{"+linha", PropostaMemoriaProjeto(std::nullopt, "ana", "x", "proj")};
  abrir(entradas(d, false));
  EXPECT_TRUE(visivel("memoria-agents")) << "the content is still shown";
  EXPECT_TRUE(visivel("memoria-previa-texto"));
  for (const char* escrita : {"memoria-editar", "memoria-editor", "memoria-aceitar", "memoria-rejeitar"})
    EXPECT_FALSE(ativo(escrita)) << escrita;
  EXPECT_FALSE(ativo("memoria-automatica"));
  EXPECT_TRUE(visivel("memoria-automatica")) << "a switch is shown off-limits, not hidden";
  aba(2);
  EXPECT_EQ(chamados("memoria-checkpoint").size(), 2u);
  EXPECT_FALSE(ativo("memoria-checkpoints-automaticos"));
  EXPECT_TRUE(chamados("memoria-voltar").empty());
  EXPECT_TRUE(chamados("memoria-juntar").empty());
  EXPECT_TRUE(ativo("memoria-recarregar")) << "reading again is not writing";
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});
}

TEST_F(PaginaDaMemoria, UmPainelNaoCarregadoAguardaOExecutorEmCadaAba) {
  DadosPainelMemoriaProjeto d;
  d.aviso = "O checkpoint Git não foi criado.";
  abrir(entradas(d, true));
  EXPECT_EQ(linhaDoAviso(), "O checkpoint Git não foi criado.");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    aba(i);
    EXPECT_EQ(primeiroDoConteudo(), "memoria-aguardando");
    EXPECT_EQ(teste::textoDe(w("memoria-aguardando")), "Aguardando executor do projeto.");
  }
  EXPECT_FALSE(ativo("memoria-editar")) << "a session that may write still needs a loaded panel";
  aba(2);
  EXPECT_EQ(teste::textoDe(w("memoria-sem-git")), "Projeto sem Git: checkpoints Git indisponíveis.");
}

TEST_F(PaginaDaMemoria, APropostaEscondeEditarERejeitarOTrazDeVolta) {
  falsos->proximo = painelCheio();
  abrir(entradas(painelCheio(), true));
  ASSERT_TRUE(ativo("memoria-editar"));
  clicar("memoria-editar");
  ASSERT_TRUE(ativo("memoria-editor"));
  digitar("   \n ");
  clicar("memoria-previa");
  teste::girar(std::chrono::milliseconds(20));
  EXPECT_TRUE(falsos->propostas.empty()) << "an entry of blanks proposes nothing";
  digitar("  usar pnpm  ");
  clicar("memoria-previa");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("memoria-previa-texto"); }));
  EXPECT_EQ(falsos->propostas, std::vector<std::string>{"  usar pnpm  "}) << "the entry goes as typed";
  EXPECT_FALSE(visivel("memoria-editor")) << "the editor closes on a proposal";
  EXPECT_FALSE(visivel("memoria-editar"));
  EXPECT_EQ(teste::textoDe(w("memoria-chip-texto")), "Proposta pendente");
  clicar("memoria-rejeitar");
  ASSERT_TRUE(teste::esperarAte([&] { return ativo("memoria-editar"); }));
  EXPECT_EQ(falsos->rejeitou, 1);
  EXPECT_FALSE(visivel("memoria-previa-texto"));

  // Accepting clears the proposal and the entry, then shows the reloaded panel.
  clicar("memoria-editar");
  digitar("outra");
  clicar("memoria-previa");
  ASSERT_TRUE(teste::esperarAte([&] { return ativo("memoria-aceitar"); }));
  clicar("memoria-aceitar");
  ASSERT_TRUE(teste::esperarAte([&] { return falsos->carregou == 1 && !ocupada(); }));
  EXPECT_EQ(falsos->aplicou, 1);
  EXPECT_FALSE(visivel("memoria-previa-texto"));
  clicar("memoria-editar");
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("memoria-editor")));
  EXPECT_EQ(gtk_text_buffer_get_char_count(b), 0) << "the entry was emptied";
}

TEST_F(PaginaDaMemoria, UmaAcaoPorVezEAFalhaViraALinhaDeErro) {
  falsos->proximo = painelCheio();
  abrir(entradas(painelCheio(), true));
  aba(2);
  falsos->portao = std::make_unique<base::Sinal>();
  clicar("memoria-recarregar");
  ASSERT_TRUE(ocupada());
  for (const char* c : {"memoria-recarregar", "memoria-checkpoints-automaticos", "memoria-voltar", "memoria-juntar"})
    EXPECT_FALSE(ativo(c)) << c << " while an action runs";
  gtk_switch_set_active(GTK_SWITCH(w("memoria-checkpoints-automaticos")), FALSE);
  falsos->portao->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(); }));
  EXPECT_TRUE(falsos->checkpoints.empty()) << "a second action does not start while one runs";
  EXPECT_TRUE(ativo("memoria-voltar"));

  falsos->portao.reset();
  falsos->falhar = true;
  gtk_switch_set_active(GTK_SWITCH(w("memoria-checkpoints-automaticos")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada() && !linhaDoAviso().empty(); }));
  EXPECT_EQ(linhaDoAviso(), "A operação não foi concluída. Recarregue o projeto e tente novamente.");
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("memoria-checkpoints-automaticos"))))
      << "a failed change leaves the switch where the panel has it";
  falsos->falhar = false;
  gtk_switch_set_active(GTK_SWITCH(w("memoria-checkpoints-automaticos")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return falsos->checkpoints == std::vector<bool>{false} && !ocupada(); }));
  EXPECT_EQ(linhaDoAviso(), "") << "the next action clears the error line";
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("memoria-checkpoints-automaticos"))));
}

TEST_F(PaginaDaMemoria, OutraContaDuranteUmaAcaoDescartaOResultado) {
  abrir(entradas(painelCheio(), true));
  aba(2);
  falsos->portao = std::make_unique<base::Sinal>();
  falsos->falhar = true;
  gtk_switch_set_active(GTK_SWITCH(w("memoria-checkpoints-automaticos")), FALSE);
  ASSERT_TRUE(ocupada());
  atualizarMemoriaProjetoPage(pagina, entradas(DadosPainelMemoriaProjeto{}, false, {"bia", 2, "c1", "proj"}));
  EXPECT_FALSE(ocupada()) << "the new identity starts with nothing running";
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("memoria-aba-0")))) << "back to the first tab";
  falsos->portao->disparar();
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(linhaDoAviso(), "") << "a failure of the old identity sets no error line";
  EXPECT_FALSE(ocupada());
  EXPECT_EQ(primeiroDoConteudo(), "memoria-aguardando");
}

TEST_F(PaginaDaMemoria, UmPontoQueDesfazEtapaNuncaOfereceJuntar) {
  falsos->proximo = painelCheio();
  abrir(entradas(painelCheio(), true));
  aba(2);
  const auto voltar = chamados("memoria-voltar");
  ASSERT_EQ(voltar.size(), 2u);
  EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(voltar[0]))), "Desfazer esta etapa");
  EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(voltar[1]))), "Voltar a este ponto");
  const auto juntar = chamados("memoria-juntar");
  ASSERT_EQ(juntar.size(), 1u) << "only the git checkpoint joins";
  EXPECT_EQ(gtk_widget_get_parent(gtk_widget_get_parent(juntar[0])), chamados("memoria-checkpoint")[1]);

  // Joining asks first, then runs and reloads.
  gtk_button_clicked(GTK_BUTTON(juntar[0]));
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("memoria-confirmar")) && gtk_widget_get_mapped(d); }));
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(d))), "Confirmar integração na sua branch?");
  gtk_button_clicked(GTK_BUTTON(achar(d, "dialogo-botao-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return falsos->juntou.size() == 1 && falsos->carregou == 1 && !ocupada(); }));
  EXPECT_EQ(falsos->juntou[0], "ponto-git-1");

  // Cancelling the question runs nothing.
  gtk_button_clicked(GTK_BUTTON(chamados("memoria-voltar")[0]));
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("memoria-confirmar")) && gtk_widget_get_mapped(d); }));
  gtk_button_clicked(GTK_BUTTON(achar(d, "dialogo-botao-cancelar")));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_TRUE(falsos->voltou.empty());
}

TEST_F(PaginaDaMemoria, ADataTemMesEHoraComDoisDigitosEOChipDizOEstado) {
  GDateTime* d = g_date_time_new_local(2026, 3, 7, 7, 9, 30);
  const std::int64_t ms = g_date_time_to_unix(d) * 1000;
  g_date_time_unref(d);
  EXPECT_EQ(_data(ms), "2026-03-07 07:09");
  EXPECT_EQ(_data(ms + 59000), "2026-03-07 07:10");

  struct Caso {
    std::optional<std::int64_t> data;
    bool pendente;
    bool tocavel;
    const char* texto;
  };
  for (const auto& c : std::vector<Caso>{{std::nullopt, false, false, "Ainda não atualizada"},
                                         {ms, false, true, "Atualizada em 2026-03-07 07:09"},
                                         {ms, true, false, "Proposta pendente"}}) {
    SCOPED_TRACE(c.texto);
    int tocou = 0;
    GtkWidget* chip = ChipEstadoMemoriaProjeto(c.data, c.pendente, c.tocavel ? std::function<void()>([&] { ++tocou; })
                                                                             : std::function<void()>());
    g_object_ref_sink(chip);
    EXPECT_EQ(teste::textoDe(achar(chip, "memoria-chip-texto")), c.texto);
    EXPECT_EQ(GTK_IS_BUTTON(chip), c.tocavel) << "a button only when it does something";
    if (c.tocavel) {
      EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(chip))), c.texto);
      gtk_button_clicked(GTK_BUTTON(chip));
      EXPECT_EQ(tocou, 1);
    }
    gtk_widget_destroy(chip);
    g_object_unref(chip);
  }
}

} // namespace
