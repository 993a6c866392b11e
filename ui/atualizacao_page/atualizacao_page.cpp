#include "ui/atualizacao_page/atualizacao_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/historico_atualizacoes.hpp"
#include "app/janela/navegador.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/atualizacao_page/atualizacao_page_privado.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

int abertas = 0;

// The update host's pages, beside the manifest.
FonteDoHistorico fonteDoServico() {
  auto h = std::make_shared<HistoricoAtualizacoes>();
  return {.carregar = [h](int n) { return h->carregar(n); }, .fechar = [h] { h->fechar(); }};
}

constexpr const char* kCssDaAtualizacao =
    ".atualizacao-cartao { padding: 14px; border-radius: 12px; border: 1px solid alpha(@theme_fg_color, 0.12);"
    "  background: alpha(@theme_fg_color, 0.03); }"
    ".atualizacao-cartao.erro { border-color: alpha(@error_color, 0.5); background: alpha(@error_color, 0.08); }"
    ".atualizacao-cartao.erro label { color: @error_color; }"
    "image.em-dia { color: #16A34A; }"
    "image.nova { color: #2563EB; }"
    "image.falhou { color: @error_color; }"
    "label.atualizacao-titulo { font-weight: 700; font-size: 15px; }"
    "label.atualizacao-comando { font-family: monospace; padding: 8px; border-radius: 8px;"
    "  background: alpha(@theme_fg_color, 0.06); }"
    "label.lancamento-etiqueta { font-size: 11px; padding: 1px 8px; border-radius: 9px; color: #16A34A;"
    "  background: alpha(#16A34A, 0.14); }"
    ".lancamento-icone { border-radius: 8px; padding: 6px; background: alpha(#2563EB, 0.12); color: #2563EB; }"
    ".lancamento-icone.instalada { background: alpha(#16A34A, 0.14); color: #16A34A; }"
    ".detalhes-secao { padding: 10px 12px; border-radius: 10px; border: 1px solid; }"
    ".detalhes-secao.secao-cor-0 { border-color: alpha(@theme_selected_bg_color, 0.4);"
    "  background: alpha(@theme_selected_bg_color, 0.06); }"
    ".detalhes-secao.secao-cor-0 label.detalhes-secao-titulo, .detalhes-secao.secao-cor-0 .bala"
    "  { color: @theme_selected_bg_color; }"
    ".detalhes-secao.secao-cor-1 { border-color: alpha(#0F8A72, 0.4); background: alpha(#0F8A72, 0.06); }"
    ".detalhes-secao.secao-cor-1 label.detalhes-secao-titulo, .detalhes-secao.secao-cor-1 .bala { color: #0F8A72; }"
    ".detalhes-secao.secao-cor-2 { border-color: alpha(#7C5CE0, 0.4); background: alpha(#7C5CE0, 0.06); }"
    ".detalhes-secao.secao-cor-2 label.detalhes-secao-titulo, .detalhes-secao.secao-cor-2 .bala { color: #7C5CE0; }"
    ".detalhes-secao.secao-cor-3 { border-color: alpha(#D97706, 0.4); background: alpha(#D97706, 0.06); }"
    ".detalhes-secao.secao-cor-3 label.detalhes-secao-titulo, .detalhes-secao.secao-cor-3 .bala { color: #D97706; }"
    "label.detalhes-secao-titulo { font-weight: 700; }"
    ".detalhes-atualizacao { padding: 18px; border-radius: 14px; background: @theme_base_color; }";

using atualizacao_page::Estado;
using atualizacao_page::cartao;
using atualizacao_page::rotulo;
using atualizacao_page::titulo;

GtkWidget* botao(const char* nome, const std::string& texto, bool ativo, std::function<void()> f) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  gtk_widget_set_sensitive(b, ativo);
  gtk::aoClicar(b, std::move(f));
  return b;
}

void conferir() { base::disparar(Updater::instance().verificarEBaixar(true), "procurar uma atualização"); }

void pararPulso(Estado& e) {
  if (e.pulso) g_source_remove(e.pulso);
  e.pulso = 0;
}

GtkWidget* barraDeProgresso(Estado& e, const Updater& u) {
  GtkWidget* barra = gtk_progress_bar_new();
  gtk_widget_set_name(barra, "atualizacao-progresso");
  e.barra = barra;
  if (u.fase != UpdateFase::instalando && u.progresso > 0) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), std::clamp(u.progresso, 0.0, 1.0));
    return barra;
  }
  gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(barra), 0.08);
  e.pulso = g_timeout_add(
      120, +[](gpointer d) -> gboolean {
        auto* e = static_cast<Estado*>(d);
        if (e->barra) gtk_progress_bar_pulse(GTK_PROGRESS_BAR(e->barra));
        return G_SOURCE_CONTINUE;
      },
      &e);
  return barra;
}

void montarTopo(Estado& e) {
  auto& u = Updater::instance();
  pararPulso(e);
  e.barra = nullptr;
  gtk::esvaziar(e.topo);
  GtkWidget* topo = e.topo;
  const bool nova = u.info && Updater::ehMaisNova(u.info->versionCode);
  const bool falhou = u.conferenciaFalhou();

  GtkWidget* estado = cartao("atualizacao-cartao-estado", nullptr);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* icone = gtk_image_new_from_icon_name(nova     ? "software-update-available-symbolic"
                                                  : falhou ? "dialog-error-symbolic"
                                                           : "emblem-ok-symbolic",
                                                  GTK_ICON_SIZE_DND);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), nova ? "nova" : falhou ? "falhou" : "em-dia");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  const std::string situacao = nova     ? std::string(t("Versão nova disponível")) + ": " + u.info->versionName
                               : falhou ? std::string(t("Não consegui procurar atualizações"))
                                        : std::string(t("Você está na versão mais recente"));
  gtk_box_pack_start(GTK_BOX(textos), titulo("atualizacao-estado", situacao), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos),
                     rotulo("atualizacao-versao-atual", std::string(t("Você tem")) + " " + registry::versaoDoApp(),
                            "dim-label"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(estado), linha);
  gtk_box_pack_start(GTK_BOX(topo), estado, FALSE, FALSE, 0);

  // The updater's own text, as it came.
  if (u.erro) {
    GtkWidget* c = cartao("atualizacao-cartao-erro", "erro");
    gtk_container_add(GTK_CONTAINER(c), rotulo("atualizacao-erro", *u.erro));
    gtk_box_pack_start(GTK_BOX(topo), c, FALSE, FALSE, 0);
  }

  if (!nova) {
    gtk_box_pack_start(GTK_BOX(topo), botao("atualizacao-procurar", t("Procurar de novo"), true, conferir), FALSE,
                       FALSE, 0);
    return;
  }

  if (u.aguardandoOcioso) {
    GtkWidget* c = cartao("atualizacao-cartao-aguardando", nullptr);
    GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(l), gtk_image_new_from_icon_name("alarm-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(l),
                       rotulo("atualizacao-aguardando",
                              t("A atualização já está pronta. Ela será aplicada automaticamente quando a resposta, "
                                "as ferramentas e a fila terminarem.")),
                       TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(c), l);
    gtk_box_pack_start(GTK_BOX(topo), c, FALSE, FALSE, 0);
  }

  gtk_box_pack_start(GTK_BOX(topo), titulo("atualizacao-o-que-muda", t("O que muda")), FALSE, FALSE, 0);
  const std::string notas = base::aparar(u.info->notas);
  GtkWidget* n = rotulo("atualizacao-notas", notas.empty() ? std::string(t("Sem notas nesta versão.")) : notas);
  gtk_label_set_selectable(GTK_LABEL(n), TRUE);
  gtk_box_pack_start(GTK_BOX(topo), n, FALSE, FALSE, 0);
  if (!u.info->detalhes.empty()) {
    const UpdateInfo info = *u.info;
    gtk_box_pack_start(GTK_BOX(topo), botao("atualizacao-ver-mais", t("Ver mais"), true, [info] {
                         atualizacao_page::abrirDetalhesAtualizacao(info.detalhes, info.notas, info.versionName,
                                                                    std::nullopt);
                       }),
                       FALSE, FALSE, 0);
  }

  const bool portatil = Updater::reiniciaAoInstalar();
  switch (u.fase) {
  case UpdateFase::baixando:
  case UpdateFase::verificando:
  case UpdateFase::instalando: {
    gtk_box_pack_start(GTK_BOX(topo), barraDeProgresso(e, u), FALSE, FALSE, 0);
    std::string status;
    if (u.fase == UpdateFase::verificando) {
      status = t("Verificando assinatura");
      if (u.progresso > 0) status += " " + u.percentual() + "%";
    } else if (u.fase == UpdateFase::baixando) {
      status = u.progresso > 0 ? std::string(t("Baixando")) + " " + u.percentual() + "%"
                               : std::string(t("Baixando..."));
    } else {
      status = portatil ? t("Abrindo o instalador e preparando a reinicialização...")
                        : t("Instalador do sistema aberto");
    }
    gtk_box_pack_start(GTK_BOX(topo), rotulo("atualizacao-status", status), FALSE, FALSE, 0);
    if (u.fase == UpdateFase::baixando && u.baixado > 0)
      gtk_box_pack_start(GTK_BOX(topo), rotulo("atualizacao-tamanhos", u.linhaDosTamanhos(), "dim-label"), FALSE,
                         FALSE, 0);
    break;
  }
  case UpdateFase::pronto: {
    if (u.comandoDeInstalacao) {
      const std::string comando = *u.comandoDeInstalacao;
      gtk_box_pack_start(GTK_BOX(topo),
                         rotulo("atualizacao-instrucao", t("Para instalar, rode no terminal (o Zerezi não pede senha "
                                                           "de administrador sozinho):")),
                         FALSE, FALSE, 0);
      GtkWidget* c = rotulo("atualizacao-comando", comando, "atualizacao-comando");
      gtk_label_set_selectable(GTK_LABEL(c), TRUE);
      gtk_box_pack_start(GTK_BOX(topo), c, FALSE, FALSE, 0);
      GtkWidget* copiar = botao("atualizacao-copiar", t("Copiar comando"), true, [comando] {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), comando.c_str(), -1);
      });
      gtk_box_pack_start(GTK_BOX(topo), copiar, FALSE, FALSE, 0);
    }
    GtkWidget* instalar =
        botao("atualizacao-instalar", u.aguardandoOcioso ? t("Aguardando a tarefa terminar") : t("Instalar agora"),
              !u.aguardandoOcioso, [] { base::disparar(Updater::instance().instalar(), "instalar a atualização"); });
    gtk_style_context_add_class(gtk_widget_get_style_context(instalar), "suggested-action");
    gtk_box_pack_start(GTK_BOX(topo), instalar, FALSE, FALSE, 0);
    break;
  }
  case UpdateFase::parado:
  case UpdateFase::checando:
  case UpdateFase::erro: {
    GtkWidget* baixar = botao("atualizacao-baixar", t("Baixar atualização"), true, conferir);
    gtk_style_context_add_class(gtk_widget_get_style_context(baixar), "suggested-action");
    gtk_box_pack_start(GTK_BOX(topo), baixar, FALSE, FALSE, 0);
    break;
  }
  }
}

// Drawn once per main-loop turn however often the updater tells.
void pedirTopo(Estado& e) {
  if (e.refazer || !e.aberta) return;
  e.refazer = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer d) -> gboolean {
        auto* e = static_cast<Estado*>(d);
        e->refazer = 0;
        montarTopo(*e);
        gtk_widget_show_all(e->topo);
        return G_SOURCE_REMOVE;
      },
      &e, nullptr);
}

void fecharPagina(Estado& e) {
  if (!e.aberta) return;
  e.aberta = false;
  --abertas;
  if (e.pararDeOuvir) e.pararDeOuvir();
  e.pararDeOuvir = nullptr;
  if (e.refazer) g_source_remove(e.refazer);
  e.refazer = 0;
  pararPulso(e);
  if (e.fonte.fechar) e.fonte.fechar();
}

} // namespace

namespace atualizacao_page {

GtkWidget* rotulo(const char* nome, const std::string& texto, const char* classe) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

GtkWidget* cartao(const char* nome, const char* classe) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(c, nome);
  GtkStyleContext* s = gtk_widget_get_style_context(c);
  gtk_style_context_add_class(s, "atualizacao-cartao");
  if (classe) gtk_style_context_add_class(s, classe);
  return c;
}

GtkWidget* titulo(const char* nome, const std::string& texto) {
  return rotulo(nome, texto, "atualizacao-titulo");
}

} // namespace atualizacao_page

GtkWidget* AtualizacaoPage(OpcoesDaAtualizacaoPage opcoes) {
  static bool estilo = false;
  if (!estilo) estilo = gtk::instalarCss(kCssDaAtualizacao);
  auto e = std::make_shared<Estado>();
  e->opcoes = std::move(opcoes);
  e->fonte = e->opcoes.fonte ? e->opcoes.fonte() : fonteDoServico();
  ++abertas;

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_margin_top(coluna, 8);
  gtk_widget_set_margin_bottom(coluna, 24);
  gtk_widget_set_margin_start(coluna, 18);
  gtk_widget_set_margin_end(coluna, 18);
  e->topo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  e->historico = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(e->historico, "atualizacao-historico");
  gtk_box_pack_start(GTK_BOX(coluna), e->topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), e->historico, FALSE, FALSE, 8);

  GtkWidget* raiz = conta_extra::pagina("atualizacao_page", conta_extra::cabecalho(t("Atualização"), e->opcoes.embutida),
                                        Miolo(coluna, 720));
  e->raiz = raiz;
  // The page is shown once the history is loading, then loads it.
  e->carregando = e->opcoes.conferirAoAbrir;
  montarTopo(*e);
  atualizacao_page::montarHistorico(e);
  Estado* bruto = e.get();
  e->pararDeOuvir = Updater::instance().ouvir([bruto] { pedirTopo(*bruto); });
  g_object_set_data_full(G_OBJECT(raiz), "estado-atualizacao", new std::shared_ptr<Estado>(e),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Estado>*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* e = static_cast<std::shared_ptr<Estado>*>(g_object_get_data(G_OBJECT(w), "estado-atualizacao"));
                     if (e) fecharPagina(**e);
                   }),
                   nullptr);
  if (e->opcoes.conferirAoAbrir) {
    std::weak_ptr<Estado> fraco = e;
    struct Depois {
      std::weak_ptr<Estado> e;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer d) -> gboolean {
          auto e = static_cast<Depois*>(d)->e.lock();
          if (!e || !e->aberta) return G_SOURCE_REMOVE;
          conferir();
          atualizacao_page::carregarHistorico(e, 1);
          return G_SOURCE_REMOVE;
        },
        new Depois{fraco}, [](gpointer d) { delete static_cast<Depois*>(d); });
  }
  gtk_widget_show_all(raiz);
  return raiz;
}

int paginasDeAtualizacaoAbertas() { return abertas; }

std::string formatarDataLancamento(std::int64_t quando) {
  const std::time_t s = static_cast<std::time_t>(quando);
  std::tm tm{};
  localtime_r(&s, &tm);
  char b[64];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d · %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                tm.tm_min);
  return b;
}

const char* corDaSecaoDeDetalhes(std::size_t posicao) {
  static constexpr const char* kCores[] = {"primaria", "#0F8A72", "#7C5CE0", "#D97706"};
  return kCores[posicao % 4];
}

void instalarPaginaDaAtualizacao() {
  PaginasDosAjustes::registrar("atualizacao", [](AppState&, bool embutida) {
    return AtualizacaoPage({.embutida = embutida});
  });
  auto& g = ganchosDaBandeja();
  g.criarPaginaDeAtualizacao = [] { return AtualizacaoPage(); };
  g.paginasDeAtualizacaoAbertas = [] { return paginasDeAtualizacaoAbertas(); };
  // The layout area may build its screen again (when it moves to a page of
  // the root navigator): the page handed in serves the first build only.
  if (!g.abrirTelaNoLayout)
    g.abrirTelaNoLayout = [](const std::string& id, GtkWidget* pagina) {
      g_object_ref_sink(pagina);
      auto primeira = std::make_shared<GtkWidget*>(pagina);
      auto construtor = [id, primeira]() -> GtkWidget* {
        if (GtkWidget* p = std::exchange(*primeira, nullptr)) return p;
        auto& g = ganchosDaBandeja();
        if (id == "atualizacao" && g.criarPaginaDeAtualizacao) return g.criarPaginaDeAtualizacao();
        if (id == "uso" && g.criarPaginaDeUso) return g.criarPaginaDeUso();
        return nullptr;
      };
      if (Navegador* n = Navegador::raiz()) abrirTela(id, construtor, *n, DestinoDoTrilho::ajustes);
      if (GtkWidget* sobra = std::exchange(*primeira, nullptr)) gtk_widget_destroy(sobra);
      g_object_unref(pagina);
    };
  g.haVersaoNova = [] {
    const auto& u = Updater::instance();
    return u.info && Updater::ehMaisNova(u.info->versionCode);
  };
}

} // namespace zerezi
