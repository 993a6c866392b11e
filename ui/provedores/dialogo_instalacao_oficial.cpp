#include "ui/provedores/dialogo_instalacao_oficial.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "app/provedores/instalacao_oficial.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

using Relogio = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr double kPeriodoDaAnimacao = 2200.0; // ms

struct Dialogo : std::enable_shared_from_this<Dialogo> {
  std::string runtimeId;
  std::string nome;
  std::function<void(bool)> escolher;
  bool vivo = true;
  bool instalando = false;
  // The command the install would run, shown until the person answers.
  std::string comando;
  std::optional<bool> resposta;
  std::optional<ProgressoInstalacaoRuntime> progresso;
  std::optional<ResultadoInstalacaoRuntime> resultado;
  Relogio::time_point inicio = Relogio::now();
  milliseconds parado{0};
  guint tique = 0;

  GtkWidget *icone, *animacao, *percentual, *etapa, *barra, *tempo, *tituloDaEtapa, *detalhe, *aviso;
  GtkWidget *tentar, *fechar, *continuar, *caixaDoComando, *rotuloDoComando, *confirmar;
  GtkCssProvider* corDaBarra = nullptr; // owned by the bar

  milliseconds decorrido() const {
    return instalando ? std::chrono::duration_cast<milliseconds>(Relogio::now() - inicio) : parado;
  }
  double visual() const {
    return progressoVisualDaInstalacao(decorrido(), progresso ? progresso->fracao : std::nullopt, runtimeId);
  }
  void pararTique() {
    if (tique) g_source_remove(tique);
    tique = 0;
  }
  bool aguardandoResposta() const { return instalando && !comando.empty() && !resposta; }
  void redesenhar();
  void encerrar();
};

void Dialogo::redesenhar() {
  if (!vivo) return;
  const bool semResultado = !resultado.has_value();
  const bool ok = resultado && resultado->ok;
  gtk_image_set_from_icon_name(GTK_IMAGE(icone),
                               semResultado ? "system-software-install-symbolic"
                               : ok         ? "emblem-ok-symbolic"
                                            : "dialog-error-symbolic",
                               GTK_ICON_SIZE_DIALOG);
  estiloLocal(icone, semResultado ? "" : ok ? "color: #2e9d4f;" : "color: @error_color;");
  gtk_widget_set_visible(animacao, instalando);
  std::string pct;
  if (semResultado) {
    pct = std::to_string(static_cast<int>(std::lround(visual() * 100))) + "% · " + t("estimado");
  } else {
    pct = ok ? "100%" : t("Interrompido");
  }
  gtk_label_set_text(GTK_LABEL(percentual), pct.c_str());
  estiloLocal(percentual, resultado && !ok ? "font-weight: bold; color: @error_color;" : "font-weight: bold;");
  gtk_widget_set_visible(etapa, semResultado);
  const int n = etapaDaInstalacao(progresso ? progresso->fracao : std::nullopt);
  gtk_label_set_text(GTK_LABEL(etapa),
                     (std::string(t("Etapa")) + " " + std::to_string(n) + " " + t("de") + " 3").c_str());
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), semResultado ? visual() : 1.0);
  gtk_css_provider_load_from_data(corDaBarra,
                                  resultado && !ok ? "progress { background-color: @error_color; border-color: "
                                                     "@error_color; }"
                                                   : "",
                                  -1, nullptr);
  gtk_widget_set_visible(tempo, semResultado);
  gtk_label_set_text(GTK_LABEL(tempo), linhaDoTempoDaInstalacao(decorrido(), runtimeId).c_str());
  const char* titulo = semResultado ? (progresso ? progresso->etapa.c_str() : "Preparando instalação")
                       : ok         ? "Instalação concluída"
                                    : "A instalação falhou";
  gtk_label_set_text(GTK_LABEL(tituloDaEtapa), t(titulo));
  std::string d;
  if (resultado && !resultado->mensagem.empty()) {
    d = t(resultado->mensagem);
  } else if (progresso) {
    d = t(progresso->detalhe);
  }
  gtk_label_set_text(GTK_LABEL(detalhe), d.c_str());
  gtk_widget_set_visible(detalhe, !d.empty());
  gtk_widget_set_visible(aviso, semResultado);
  gtk_widget_set_visible(tentar, !instalando && resultado && !ok);
  gtk_button_set_label(GTK_BUTTON(fechar), t(instalando ? "Cancelar" : "Fechar"));
  gtk_widget_set_visible(continuar, ok);
  gtk_widget_set_visible(caixaDoComando, !comando.empty());
  gtk_label_set_text(GTK_LABEL(rotuloDoComando), comando.c_str());
  gtk_widget_set_visible(confirmar, aguardandoResposta());
  gtk_widget_queue_draw(animacao);
}

void Dialogo::encerrar() {
  if (!vivo) return;
  if (instalando) RuntimeOficial::cancelarInstalacao();
  if (!resposta) resposta = false;
  const bool ok = resultado && resultado->ok;
  auto fim = std::move(escolher);
  escolher = nullptr;
  if (fim) fim(ok);
}

base::Tarefa<void> instalar(std::shared_ptr<Dialogo> d) {
  d->pararTique();
  d->inicio = Relogio::now();
  d->instalando = true;
  d->resultado.reset();
  d->progresso = ProgressoInstalacaoRuntime{"Preparando instalação", "Conectando ao instalador oficial do fabricante…",
                                            0.04};
  d->tique = g_timeout_add_seconds(
      1,
      +[](gpointer p) -> gboolean {
        auto* d = static_cast<Dialogo*>(p);
        if (d->vivo && d->instalando) d->redesenhar();
        return G_SOURCE_CONTINUE;
      },
      d.get());
  d->redesenhar();
  std::weak_ptr<Dialogo> fraco = d;
  d->resposta.reset();
  // The command runs only after "Rodar comando".
  auto confirmar = [fraco](std::string comando) -> base::Tarefa<bool> {
    if (auto d = fraco.lock()) {
      d->comando = comando;
      d->redesenhar();
    }
    while (true) {
      auto d = fraco.lock();
      if (!d || !d->vivo) co_return false;
      if (d->resposta) co_return *d->resposta && d->comando == comando;
      d.reset();
      co_await base::esperar(std::chrono::milliseconds(50));
    }
  };
  auto tarefa = RuntimeOficial::instalar(d->runtimeId, std::move(confirmar), [fraco](const ProgressoInstalacaoRuntime& p) {
    auto d = fraco.lock();
    if (!d || !d->vivo) return;
    d->progresso = p;
    d->redesenhar();
  });
  ResultadoInstalacaoRuntime r = co_await std::move(tarefa);
  if (!d->vivo) co_return;
  d->pararTique();
  d->parado = d->decorrido();
  d->instalando = false;
  d->resultado = std::move(r);
  d->redesenhar();
}

// A brain badge that travels to the cloud and back, three dots behind it.
gboolean desenharAnimacao(GtkWidget* w, cairo_t* cr, gpointer p) {
  auto* d = static_cast<Dialogo*>(p);
  const double largura = gtk_widget_get_allocated_width(w);
  const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - d->inicio).count();
  const double v = std::fmod(ms, kPeriodoDaAnimacao) / kPeriodoDaAnimacao;
  const double curso = std::clamp(largura - 84, 20.0, 320.0);
  const double x = 22 + curso * (v <= 0.5 ? 2 * v : 2 * (1 - v));
  GdkRGBA cor;
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  if (!gtk_style_context_lookup_color(ctx, "theme_selected_bg_color", &cor)) gdk_rgba_parse(&cor, "#3584e4");
  const double opacidades[] = {0.25, 0.40, 0.55};
  for (int i = 0; i < 3; ++i) {
    cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, opacidades[i]);
    cairo_rectangle(cr, 7.0 * (i + 1), 24.5, 3, 3);
    cairo_fill(cr);
  }
  // The cloud, 40 px, 4 px from the right end.
  cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.35);
  const double cx = largura - 4 - 20;
  cairo_arc(cr, cx - 8, 30, 10, 0, 2 * M_PI);
  cairo_arc(cr, cx + 6, 26, 13, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.9);
  cairo_arc(cr, x + 12.5, 26, 12.5, 0, 2 * M_PI);
  cairo_fill(cr);
  return FALSE;
}

GtkWidget* rotulo(const char* nome, bool quebrar = true) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), quebrar);
  return l;
}

GtkWidget* construir(std::shared_ptr<Dialogo> d) {
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(corpo, "instalacao-oficial-corpo");
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 18);
  gtk_widget_set_size_request(corpo, 480, -1);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  d->icone = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(topo), d->icone, FALSE, FALSE, 0);
  GtkWidget* titulo = rotulo("instalacao-titulo");
  gtk_label_set_text(GTK_LABEL(titulo), (std::string(t("Instalar")) + " " + d->nome).c_str());
  estiloLocal(titulo, "font-weight: bold; font-size: 1.2em;");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), topo, FALSE, FALSE, 0);
  GtkWidget* nota = rotulo("instalacao-nota");
  gtk_label_set_text(GTK_LABEL(nota), t("O Zerezi usa somente o instalador oficial do fabricante. Senha e token "
                                        "continuam fora do Zerezi."));
  gtk_box_pack_start(GTK_BOX(corpo), nota, FALSE, FALSE, 0);
  d->animacao = gtk_drawing_area_new();
  gtk_widget_set_size_request(d->animacao, -1, 52);
  g_signal_connect(d->animacao, "draw", G_CALLBACK(desenharAnimacao), d.get());
  gtk_widget_add_tick_callback(
      d->animacao,
      +[](GtkWidget* w, GdkFrameClock*, gpointer) -> gboolean {
        gtk_widget_queue_draw(w);
        return G_SOURCE_CONTINUE;
      },
      nullptr, nullptr);
  gtk_box_pack_start(GTK_BOX(corpo), d->animacao, FALSE, FALSE, 0);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  d->percentual = rotulo("instalacao-percentual", false);
  d->etapa = rotulo("instalacao-etapa", false);
  gtk_box_pack_start(GTK_BOX(linha), d->percentual, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha), d->etapa, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
  d->barra = gtk_progress_bar_new();
  gtk_widget_set_name(d->barra, "instalacao-barra");
  // The bar's inner node takes the error colour after a failure.
  d->corDaBarra = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(d->barra), GTK_STYLE_PROVIDER(d->corDaBarra),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data_full(G_OBJECT(d->barra), "zerezi-cor-da-barra", d->corDaBarra, g_object_unref);
  gtk_box_pack_start(GTK_BOX(corpo), d->barra, FALSE, FALSE, 0);
  d->tempo = rotulo("instalacao-tempo", false);
  gtk_style_context_add_class(gtk_widget_get_style_context(d->tempo), "dim-label");
  gtk_box_pack_start(GTK_BOX(corpo), d->tempo, FALSE, FALSE, 0);
  d->tituloDaEtapa = rotulo("instalacao-titulo-etapa");
  estiloLocal(d->tituloDaEtapa, "font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(corpo), d->tituloDaEtapa, FALSE, FALSE, 0);
  d->detalhe = rotulo("instalacao-detalhe");
  gtk_label_set_selectable(GTK_LABEL(d->detalhe), TRUE);
  gtk_label_set_lines(GTK_LABEL(d->detalhe), 4);
  gtk_label_set_ellipsize(GTK_LABEL(d->detalhe), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(corpo), d->detalhe, FALSE, FALSE, 0);
  d->caixaDoComando = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* explicacao = rotulo("instalacao-comando-explicacao");
  gtk_label_set_text(GTK_LABEL(explicacao), t("O Zerezi vai rodar este comando neste computador, só depois da sua "
                                              "confirmação:"));
  gtk_box_pack_start(GTK_BOX(d->caixaDoComando), explicacao, FALSE, FALSE, 0);
  d->rotuloDoComando = rotulo("instalacao-comando");
  gtk_label_set_selectable(GTK_LABEL(d->rotuloDoComando), TRUE);
  estiloLocal(d->rotuloDoComando, "font-family: monospace;");
  gtk_box_pack_start(GTK_BOX(d->caixaDoComando), d->rotuloDoComando, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), d->caixaDoComando, FALSE, FALSE, 0);
  d->aviso = rotulo("instalacao-aviso");
  gtk_label_set_text(GTK_LABEL(d->aviso), t("O instalador oficial não informa bytes; percentual e tempo são estimados."));
  gtk_style_context_add_class(gtk_widget_get_style_context(d->aviso), "dim-label");
  gtk_box_pack_start(GTK_BOX(corpo), d->aviso, FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  d->tentar = gtk_button_new_with_label(t("Tentar novamente"));
  gtk_widget_set_name(d->tentar, "instalacao-tentar");
  d->fechar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(d->fechar, "instalacao-fechar");
  d->confirmar = gtk_button_new_with_label(t("Rodar comando"));
  gtk_widget_set_name(d->confirmar, "instalacao-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(d->confirmar), "suggested-action");
  d->continuar = gtk_button_new_with_label(t("Continuar"));
  gtk_widget_set_name(d->continuar, "instalacao-continuar");
  gtk_style_context_add_class(gtk_widget_get_style_context(d->continuar), "suggested-action");
  for (GtkWidget* b : {d->tentar, d->fechar, d->confirmar, d->continuar}) gtk_box_pack_start(GTK_BOX(botoes), b, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(corpo), botoes, FALSE, FALSE, 0);
  g_signal_connect(d->tentar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                     auto* d = static_cast<Dialogo*>(p);
                     if (!d->instalando) base::disparar(instalar(d->shared_from_this()), "instalar o cliente oficial");
                   }),
                   d.get());
  g_signal_connect(d->confirmar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                     auto* d = static_cast<Dialogo*>(p);
                     d->resposta = true;
                     d->redesenhar();
                   }),
                   d.get());
  for (GtkWidget* b : {d->fechar, d->continuar})
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) { static_cast<Dialogo*>(p)->encerrar(); }),
                     d.get());
  g_object_set_data_full(G_OBJECT(corpo), "zerezi-dialogo", new std::shared_ptr<Dialogo>(d), [](gpointer p) {
    auto* d = static_cast<std::shared_ptr<Dialogo>*>(p);
    (*d)->vivo = false;
    (*d)->pararTique();
    delete d;
  });
  gtk_widget_show_all(corpo);
  for (GtkWidget* w :
       {d->animacao, d->etapa, d->tempo, d->detalhe, d->aviso, d->tentar, d->continuar, d->caixaDoComando, d->confirmar})
    gtk_widget_set_no_show_all(w, TRUE);
  return corpo;
}

} // namespace

base::Tarefa<bool> abrirDialogoInstalacaoOficial(std::string runtimeId, std::string nome) {
  largura::ConstrutorDeEscolha<bool> construtor = [runtimeId, nome](std::function<void(bool)> escolher,
                                                                    std::function<void()>) -> GtkWidget* {
    auto d = std::make_shared<Dialogo>();
    d->runtimeId = runtimeId;
    d->nome = nome;
    d->escolher = std::move(escolher);
    GtkWidget* corpo = construir(d);
    base::disparar(instalar(d), "instalar o cliente oficial");
    return corpo;
  };
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 520;
  opcoes.altura = 460;
  opcoes.dispensavel = false;
  opcoes.nome = "instalacao-oficial";
  auto escolha = largura::escolherNoPainel<bool>(std::move(construtor), opcoes);
  const auto r = co_await std::move(escolha);
  co_return r.value_or(false);
}

} // namespace zerezi
