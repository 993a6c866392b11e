#include "ui/git_guiado/dialogo_conflitos_git.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <coroutine>

#include "base/cancelamento.hpp"
#include "core/ferramentas/git/git_fluxo.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi {
namespace {

struct EstadoDosConflitos {
  std::shared_ptr<FluxoGit> fluxo;
  std::vector<std::string> arquivos;
  std::string selecionado;
  std::optional<ConteudoConflitoGit> conteudo;
  bool carregando = true;
  bool salvando = false;
  bool vivo = true;
  int geracao = 0; // the load whose answer still counts
  std::function<void(std::optional<std::string>)> aoFechar;
  GtkWidget* janela = nullptr;
  GtkWidget* escolha = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* espera = nullptr;
  GtkWidget* ilegivel = nullptr;
  GtkWidget* lados = nullptr;
  GtkWidget* atual = nullptr;
  GtkWidget* recebido = nullptr;
  GtkWidget* resultado = nullptr;
  GtkWidget* mensagem = nullptr;
  GtkWidget* fechar = nullptr;
  GtkWidget* salvarEspera = nullptr;
  std::vector<GtkWidget*> botoes;
  bool preenchendoEscolha = false;
};
using Conflitos = std::shared_ptr<EstadoDosConflitos>;

void conflitosTexto(GtkWidget* vista, const std::string& texto) {
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista)), texto.c_str(), static_cast<int>(texto.size()));
}

std::string conflitosLer(GtkWidget* vista) { return gtk::textoDaVista(vista); }

void conflitosMostrar(const Conflitos& c) {
  gtk_widget_set_visible(c->espera, c->carregando);
  c->carregando ? gtk_spinner_start(GTK_SPINNER(c->espera)) : gtk_spinner_stop(GTK_SPINNER(c->espera));
  gtk_widget_set_visible(c->ilegivel, !c->carregando && !c->conteudo);
  gtk_widget_set_visible(c->corpo, !c->carregando && c->conteudo);
  if (c->conteudo) {
    conflitosTexto(c->atual, c->conteudo->nossa);
    conflitosTexto(c->recebido, c->conteudo->deles);
  }
  for (GtkWidget* b : c->botoes) gtk_widget_set_sensitive(b, !c->salvando);
  gtk_widget_set_sensitive(c->escolha, !c->salvando);
  gtk_widget_set_sensitive(c->fechar, !c->salvando);
  gtk_widget_set_visible(c->salvarEspera, c->salvando);
  c->salvando ? gtk_spinner_start(GTK_SPINNER(c->salvarEspera)) : gtk_spinner_stop(GTK_SPINNER(c->salvarEspera));
  gtk_widget_set_visible(c->mensagem, gtk_label_get_text(GTK_LABEL(c->mensagem))[0] != '\0');
}

void conflitosPreencherEscolha(const Conflitos& c) {
  c->preenchendoEscolha = true;
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c->escolha));
  int ativo = 0;
  for (std::size_t i = 0; i < c->arquivos.size(); ++i) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c->escolha), c->arquivos[i].c_str());
    if (c->arquivos[i] == c->selecionado) ativo = static_cast<int>(i);
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(c->escolha), ativo);
  c->preenchendoEscolha = false;
}

void conflitosEncerrar(const Conflitos& c, std::optional<std::string> texto) {
  if (!c->vivo) return;
  c->vivo = false;
  auto aoFechar = std::move(c->aoFechar);
  gtk_widget_destroy(std::exchange(c->janela, nullptr));
  if (aoFechar) aoFechar(std::move(texto));
}

base::Tarefa<void> conflitosCarregar(Conflitos c) {
  const int geracao = ++c->geracao;
  c->carregando = true;
  c->conteudo.reset();
  gtk::definirTexto(c->mensagem, "");
  conflitosMostrar(c);
  std::optional<ConteudoConflitoGit> lido;
  try {
    auto t = c->fluxo->carregarConflito(c->selecionado);
    lido = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // Unreadable, like a conflict git no longer lists.
  }
  // A later choice of file owns the pane now.
  if (!c->vivo || geracao != c->geracao) co_return;
  c->conteudo = std::move(lido);
  conflitosTexto(c->resultado, c->conteudo ? c->conteudo->nossa : std::string());
  c->carregando = false;
  conflitosMostrar(c);
}

base::Tarefa<void> conflitosSalvar(Conflitos c) {
  if (!c->conteudo || c->salvando || c->carregando) co_return;
  c->salvando = true;
  conflitosMostrar(c);
  const std::string caminho = c->conteudo->caminho;
  ResultadoGit r;
  try {
    auto t = c->fluxo->resolverConflito(caminho, conflitosLer(c->resultado));
    r = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    r.ok = false;
    r.texto = e.what();
  }
  if (!c->vivo) co_return;
  c->salvando = false;
  gtk::definirTexto(c->mensagem, r.texto);
  if (r.ok) {
    std::erase(c->arquivos, caminho);
    if (c->arquivos.empty()) {
      conflitosEncerrar(c, r.texto);
      co_return;
    }
    c->selecionado = c->arquivos.front();
    conflitosPreencherEscolha(c);
    base::disparar(conflitosCarregar(c), "ler o conflito");
    co_return;
  }
  conflitosMostrar(c);
}

GtkWidget* conflitosLado(const char* titulo, const char* nome, GtkWidget** vista) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* l = gtk_label_new(nullptr);
  char* mk = g_markup_printf_escaped("<b>%s</b>", t(titulo));
  gtk_label_set_markup(GTK_LABEL(l), mk);
  g_free(mk);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  *vista = gtk_text_view_new();
  gtk_widget_set_name(*vista, nome);
  gtk_text_view_set_editable(GTK_TEXT_VIEW(*vista), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(*vista), TRUE);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(rolagem), *vista);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
  return caixa;
}

GtkWidget* conflitosBotao(const Conflitos& c, const char* rotulo, const char* nome, void (*acao)(const Conflitos&)) {
  GtkWidget* b = gtk_button_new_with_label(t(rotulo));
  gtk_widget_set_name(b, nome);
  std::weak_ptr<EstadoDosConflitos> fraco = c;
  gtk::aoClicar(b, [fraco, acao] {
    if (auto c = fraco.lock(); c && c->vivo && !c->salvando) acao(c);
  });
  c->botoes.push_back(b);
  return b;
}

} // namespace

MedidasDosConflitos medidasDosConflitos(int larguraDaJanela, int alturaDaJanela) {
  if (larguraDaJanela < 760) return {6, larguraDaJanela, alturaDaJanela, true};
  return {24, std::clamp(larguraDaJanela, 780, 1280), std::clamp(alturaDaJanela, 580, 840), false};
}

GtkWidget* abrirConflitosGit(GtkWindow* pai, std::shared_ptr<FluxoGit> fluxo, std::vector<std::string> caminhos,
                             std::function<void(std::optional<std::string>)> aoFechar) {
  if (!fluxo || caminhos.empty()) return nullptr;
  auto c = std::make_shared<EstadoDosConflitos>();
  c->fluxo = std::move(fluxo);
  c->arquivos = std::move(caminhos);
  c->selecionado = c->arquivos.front();
  c->aoFechar = std::move(aoFechar);

  int lj = 1200, aj = 800;
  if (pai) gtk_window_get_size(pai, &lj, &aj);
  const auto m = medidasDosConflitos(lj, aj);
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  c->janela = w;
  gtk_widget_set_name(w, "conflitos-git");
  gtk_window_set_title(GTK_WINDOW(w), t("Resolver conflitos"));
  gtk_window_set_modal(GTK_WINDOW(w), TRUE);
  if (pai) gtk_window_set_transient_for(GTK_WINDOW(w), pai);
  gtk_window_set_default_size(GTK_WINDOW(w), m.largura - 2 * m.margem, m.altura - 2 * m.margem);
  // Only "Fechar" or the last resolution close it.
  g_signal_connect(w, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }), nullptr);
  g_object_set_data_full(G_OBJECT(w), "estado", new Conflitos(c), [](gpointer p) {
    auto* e = static_cast<Conflitos*>(p);
    (*e)->vivo = false;
    delete e;
  });

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 12);
  gtk_container_add(GTK_CONTAINER(w), caixa);

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name("media-playlist-shuffle-symbolic", GTK_ICON_SIZE_DND),
                     FALSE, FALSE, 0);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(nullptr);
  char* mk = g_markup_printf_escaped("<b>%s</b>", t("Resolver conflitos"));
  gtk_label_set_markup(GTK_LABEL(titulo), mk);
  g_free(mk);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(titulos), titulo, FALSE, FALSE, 0);
  GtkWidget* sub = gtk_label_new(t("Escolha ou edite o resultado. Nada é decidido automaticamente."));
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_box_pack_start(GTK_BOX(titulos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), titulos, TRUE, TRUE, 0);
  c->fechar = gtk::botaoDeIcone("window-close-symbolic", "fechar-conflitos", t("Fechar"));
  std::weak_ptr<EstadoDosConflitos> fraco = c;
  gtk::aoClicar(c->fechar, [fraco] {
    if (auto c = fraco.lock(); c && c->vivo && !c->salvando) conflitosEncerrar(c, std::nullopt);
  });
  gtk_box_pack_end(GTK_BOX(cabeca), c->fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), cabeca, FALSE, FALSE, 0);

  GtkWidget* linhaEscolha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linhaEscolha), gtk_label_new(t("Arquivo em conflito")), FALSE, FALSE, 0);
  c->escolha = gtk_combo_box_text_new();
  gtk_widget_set_name(c->escolha, "conflito-arquivo");
  conflitosPreencherEscolha(c);
  g_signal_connect_data(c->escolha, "changed", G_CALLBACK(+[](GtkComboBox* caixa_, gpointer p) {
                          auto c = static_cast<std::weak_ptr<EstadoDosConflitos>*>(p)->lock();
                          if (!c || !c->vivo || c->preenchendoEscolha || c->salvando) return;
                          const int i = gtk_combo_box_get_active(caixa_);
                          if (i < 0 || static_cast<std::size_t>(i) >= c->arquivos.size()) return;
                          if (c->arquivos[static_cast<std::size_t>(i)] == c->selecionado) return;
                          c->selecionado = c->arquivos[static_cast<std::size_t>(i)];
                          base::disparar(conflitosCarregar(c), "ler o conflito");
                        }),
                        new std::weak_ptr<EstadoDosConflitos>(c),
                        [](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<EstadoDosConflitos>*>(p); },
                        G_CONNECT_DEFAULT);
  gtk_box_pack_start(GTK_BOX(linhaEscolha), c->escolha, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linhaEscolha, FALSE, FALSE, 0);

  c->espera = gtk_spinner_new();
  gtk_box_pack_start(GTK_BOX(caixa), c->espera, TRUE, TRUE, 0);
  c->ilegivel = gtk_label_new(t("Não consegui ler este conflito."));
  gtk_widget_set_name(c->ilegivel, "conflito-ilegivel");
  gtk_box_pack_start(GTK_BOX(caixa), c->ilegivel, TRUE, TRUE, 0);

  c->corpo = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
  c->lados = gtk_box_new(m.estreito ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(c->lados, "conflito-lados");
  gtk_box_set_homogeneous(GTK_BOX(c->lados), TRUE);
  gtk_box_pack_start(GTK_BOX(c->lados), conflitosLado("Atual", "conflito-atual", &c->atual), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(c->lados), conflitosLado("Recebido", "conflito-recebido", &c->recebido), TRUE, TRUE, 0);
  gtk_paned_pack1(GTK_PANED(c->corpo), c->lados, TRUE, FALSE);
  GtkWidget* edicao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* rotuloResultado = gtk_label_new(t("Resultado final"));
  gtk_label_set_xalign(GTK_LABEL(rotuloResultado), 0);
  gtk_box_pack_start(GTK_BOX(edicao), rotuloResultado, FALSE, FALSE, 0);
  c->resultado = gtk_text_view_new();
  gtk_widget_set_name(c->resultado, "conflito-resultado");
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(c->resultado), TRUE);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(rolagem), c->resultado);
  gtk_box_pack_start(GTK_BOX(edicao), rolagem, TRUE, TRUE, 0);
  gtk_paned_pack2(GTK_PANED(c->corpo), edicao, TRUE, FALSE);
  // Four sevenths for the two sides, three for the result.
  gtk_paned_set_position(GTK_PANED(c->corpo), (m.altura - 2 * m.margem - 160) * 4 / 7);
  gtk_box_pack_start(GTK_BOX(caixa), c->corpo, TRUE, TRUE, 0);

  c->mensagem = gtk_label_new("");
  gtk_widget_set_name(c->mensagem, "conflito-mensagem");
  gtk_label_set_xalign(GTK_LABEL(c->mensagem), 0);
  gtk_label_set_lines(GTK_LABEL(c->mensagem), 2);
  gtk_label_set_line_wrap(GTK_LABEL(c->mensagem), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(c->mensagem), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(caixa), c->mensagem, FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(botoes), conflitosBotao(c, "Usar atual", "usar-atual", [](const Conflitos& c) {
                       conflitosTexto(c->resultado, c->conteudo ? c->conteudo->nossa : std::string());
                     }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), conflitosBotao(c, "Usar recebido", "usar-recebido", [](const Conflitos& c) {
                       conflitosTexto(c->resultado, c->conteudo ? c->conteudo->deles : std::string());
                     }),
                     FALSE, FALSE, 0);
  GtkWidget* salvar = conflitosBotao(c, "Salvar resolução", "salvar-resolucao", [](const Conflitos& c) {
    base::disparar(conflitosSalvar(c), "resolver o conflito");
  });
  c->salvarEspera = gtk_spinner_new();
  gtk_box_pack_end(GTK_BOX(botoes), salvar, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(botoes), c->salvarEspera, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);

  gtk_widget_show_all(w);
  conflitosMostrar(c);
  base::disparar(conflitosCarregar(c), "ler o conflito");
  return w;
}

base::Tarefa<std::optional<std::string>> mostrarConflitosGit(GtkWindow* pai, std::shared_ptr<FluxoGit> fluxo,
                                                              std::vector<std::string> caminhos) {
  struct Espera {
    std::optional<std::string> texto;
    std::coroutine_handle<> h;
    bool fim = false;
  };
  auto e = std::make_shared<Espera>();
  GtkWidget* w = abrirConflitosGit(pai, std::move(fluxo), std::move(caminhos), [e](std::optional<std::string> texto) {
    e->texto = std::move(texto);
    e->fim = true;
    if (e->h) std::exchange(e->h, nullptr).resume();
  });
  if (!w) co_return std::nullopt;
  struct Aguardar {
    std::shared_ptr<Espera> e;
    bool await_ready() const noexcept { return e->fim; }
    void await_suspend(std::coroutine_handle<> h) { e->h = h; }
    void await_resume() const noexcept {}
  };
  co_await Aguardar{e};
  co_return e->texto;
}

} // namespace zerezi
