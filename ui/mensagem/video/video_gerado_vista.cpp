// The generated-video card's view: the frame by job state, the progress
// panel, the stopped frame and the bar of a ready video.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/janela/abertura_de_urls.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/video/video_gerado_privado.hpp"

namespace fs = std::filesystem;

namespace zerezi::video {
namespace {

constexpr double kCiclo = 2600000.0; // µs of one animation cycle
constexpr double kSubidaDaBarra = 900000.0;

int larguraMaxima(double proporcao) {
  if (proporcao > 1.0) return 380;
  if (proporcao == 1.0) return 300;
  return 230;
}

bool animacoesReduzidas() {
  gboolean ligadas = TRUE;
  if (GtkSettings* s = gtk_settings_get_default()) g_object_get(s, "gtk-enable-animations", &ligadas, nullptr);
  return !ligadas;
}

GdkRGBA cor(GtkWidget* w, const char* nome, GdkRGBA padrao) {
  GdkRGBA c = padrao;
  gtk_style_context_lookup_color(gtk_widget_get_style_context(w), nome, &c);
  return c;
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  return l;
}

GtkWidget* botao(const std::string& texto, const char* nome) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  return b;
}

// ---- frame of a video being made ----

struct Fundo {
  EstadoDoCartao* e;
  double t = 0.25;
};

gboolean pintarFundo(GtkWidget* w, cairo_t* cr, gpointer d) {
  auto* f = static_cast<Fundo*>(d);
  const double largura = gtk_widget_get_allocated_width(w), altura = gtk_widget_get_allocated_height(w);
  const double t = f->t;
  const GdkRGBA primaria = cor(w, "theme_selected_bg_color", {0.2, 0.4, 0.9, 1});
  const GdkRGBA superficie = cor(w, "theme_base_color", {0.95, 0.95, 0.96, 1});
  const GdkRGBA terciaria = cor(w, "success_color", {0.5, 0.3, 0.7, 1});
  const GdkRGBA variante = cor(w, "theme_fg_color", {0.3, 0.3, 0.3, 1});
  // From (2t − 1, −1) to (1 − 2t, 1) of a frame whose corners are at ±1.
  auto px = [&](double u) { return (u + 1) / 2 * largura; };
  auto py = [&](double v) { return (v + 1) / 2 * altura; };
  cairo_pattern_t* g = cairo_pattern_create_linear(px(2 * t - 1), py(-1), px(1 - 2 * t), py(1));
  cairo_pattern_add_color_stop_rgba(g, 0, primaria.red, primaria.green, primaria.blue, 0.16);
  cairo_pattern_add_color_stop_rgba(g, 0.5, superficie.red, superficie.green, superficie.blue, 0.55);
  cairo_pattern_add_color_stop_rgba(g, 1, terciaria.red, terciaria.green, terciaria.blue, 0.14);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  pintarVideoSendoCriado(cr, largura, altura, t, variante);
  return FALSE;
}

double suave(double x) { return 1 - std::pow(1 - std::clamp(x, 0.0, 1.0), 3); }

struct Barra {
  EstadoDoCartao* e;
  GtkWidget* barra;
  bool determinada;
  gint64 ultimoPulso = 0;
};

gboolean animar(GtkWidget* w, GdkFrameClock* relogio, gpointer d) {
  auto* f = static_cast<Fundo*>(d);
  const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
  const double t = animacoesReduzidas() ? 0.25 : std::fmod(static_cast<double>(agora), kCiclo) / kCiclo;
  if (t != f->t) {
    f->t = t;
    gtk_widget_queue_draw(w);
  }
  return G_SOURCE_CONTINUE;
}

gboolean moverBarra(GtkWidget*, GdkFrameClock* relogio, gpointer d) {
  auto* b = static_cast<Barra*>(d);
  const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
  if (!b->determinada) {
    if (agora - b->ultimoPulso > 120000) {
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(b->barra));
      b->ultimoPulso = agora;
    }
    return G_SOURCE_CONTINUE;
  }
  EstadoDoCartao& e = *b->e;
  const double x = (agora - e.barraDesde) / kSubidaDaBarra;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(b->barra), e.barraDe + (e.barraPara - e.barraDe) * suave(x));
  return G_SOURCE_CONTINUE;
}

GtkWidget* painel(EstadoDoCartao& e) {
  std::string fase = texto(e.info, "fase");
  if (fase.empty()) fase = "fila";
  const double progresso = numero(e.info, "progresso").value_or(0);
  const bool rodando = fase == "gerando" || fase == "finalizando";

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(coluna, "video-painel");
  adicionarClasse(coluna, "video-painel");
  gtk_widget_set_size_request(coluna, std::min(300, larguraMaxima(proporcaoDoVideo(e.info)) - 24), -1);
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("camera-video-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* titulo = rotulo(e.baixando ? t("Baixando o vídeo") : tituloDaFaseDoVideo(e.info), "video-titulo-da-fase");
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(linha), titulo, TRUE, TRUE, 0);
  GtkWidget* cancelar = botao(t("Cancelar"), "video-cancelar");
  gtk_widget_set_sensitive(cancelar, !e.baixando);
  g_signal_connect(cancelar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* e = static_cast<EstadoDoCartao*>(d);
                     e->tarefas.disparar(agir(e, true), "cancelar um vídeo gerado");
                   }),
                   &e);
  gtk_box_pack_end(GTK_BOX(linha), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);

  GtkWidget* barra = gtk_progress_bar_new();
  gtk_widget_set_name(barra, "video-barra");
  gtk_widget_set_size_request(barra, -1, 6);
  auto* b = new Barra{&e, barra, rodando};
  if (rodando) {
    const double alvo = std::clamp(progresso / 100.0, 0.0, 1.0);
    if (alvo != e.barraPara) {
      // From wherever the bar stands now to the new value.
      const double x = (g_get_monotonic_time() - e.barraDesde) / kSubidaDaBarra;
      e.barraDe = e.barraDe + (e.barraPara - e.barraDe) * suave(x);
      e.barraPara = alvo;
      e.barraDesde = g_get_monotonic_time();
    }
    const double x = (g_get_monotonic_time() - e.barraDesde) / kSubidaDaBarra;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), e.barraDe + (e.barraPara - e.barraDe) * suave(x));
  }
  gtk_widget_add_tick_callback(barra, moverBarra, b, [](gpointer d) { delete static_cast<Barra*>(d); });
  gtk_box_pack_start(GTK_BOX(coluna), barra, FALSE, FALSE, 0);

  GtkWidget* segunda = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  std::string dica;
  if (rodando) dica = std::to_string(static_cast<long long>(std::llround(progresso))) + "%";
  else if (fase == "fila") dica = t("A placa faz um vídeo por vez.");
  else if (fase == "esperando_placa") dica = t("A placa está ocupada com outra tarefa.");
  if (!dica.empty()) {
    GtkWidget* l = rotulo(dica, rodando ? "video-progresso" : "video-dica");
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(GTK_BOX(segunda), l, TRUE, TRUE, 0);
  }
  const double duracao = numero(e.info, "duracao").value_or(5);
  std::string resolucao = texto(e.info, "resolucao");
  if (resolucao.empty()) resolucao = "480p";
  const std::int64_t criado = numero(e.info, "criado") ? static_cast<std::int64_t>(*numero(e.info, "criado")) : e.criadoEm;
  const std::string detalhes = std::to_string(static_cast<long long>(std::llround(duracao))) + " s · " + resolucao +
                               " · " + relogioDoVideo(g_get_real_time() / G_USEC_PER_SEC - criado);
  GtkWidget* d = rotulo(detalhes, "video-detalhes");
  adicionarClasse(d, "dim-label");
  gtk_box_pack_end(GTK_BOX(segunda), d, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), segunda, FALSE, FALSE, 0);

  if (!texto(e.info, "info").empty() && fase == "esperando_placa") {
    GtkWidget* volta = rotulo(t("Ela volta para o seu vídeo sozinha."), "video-volta");
    gtk_label_set_line_wrap(GTK_LABEL(volta), TRUE);
    gtk_box_pack_start(GTK_BOX(coluna), volta, FALSE, FALSE, 0);
  }
  return coluna;
}

GtkWidget* quadroSendoCriado(EstadoDoCartao& e, int largura, double proporcao) {
  GtkWidget* sobre = gtk_overlay_new();
  gtk_widget_set_name(sobre, "video-sendo-criado");
  GtkWidget* tela = gtk_drawing_area_new();
  gtk_widget_set_size_request(tela, largura, static_cast<int>(std::lround(largura / proporcao)));
  auto* f = new Fundo{&e};
  g_signal_connect(tela, "draw", G_CALLBACK(pintarFundo), f);
  gtk_widget_add_tick_callback(tela, animar, f, [](gpointer d) { delete static_cast<Fundo*>(d); });
  gtk_container_add(GTK_CONTAINER(sobre), tela);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), painel(e));
  return sobre;
}

// ---- stopped frame ----

GtkWidget* quadroParado(EstadoDoCartao& e) {
  const std::string estado = texto(e.info, "estado");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(coluna, "video-parado");
  adicionarClasse(coluna, "video-parado");
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* icone = gtk_image_new_from_icon_name(estado == "erro" ? "camera-disabled-symbolic" : "camera-video-symbolic",
                                                  GTK_ICON_SIZE_MENU);
  if (estado == "erro") adicionarClasse(icone, "error");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = rotulo("", "video-titulo-da-fase");
  char* marcado = g_markup_printf_escaped("<b>%s</b>", tituloDaFaseDoVideo(e.info).c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), marcado);
  g_free(marcado);
  gtk_box_pack_start(GTK_BOX(linha), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  if (auto erro = texto(e.info, "erro"); !erro.empty()) {
    GtkWidget* l = rotulo(erro, "video-erro-do-servidor");
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  }
  const bool podeRepetir = (estado == "erro" && booleano(e.info, "tentar_de_novo", false)) || estado == "cancelado";
  if (podeRepetir) {
    GtkWidget* b = botao(t("Tentar de novo"), "video-tentar-de-novo");
    gtk_widget_set_halign(b, GTK_ALIGN_START);
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* e = static_cast<EstadoDoCartao*>(d);
                       e->tarefas.disparar(agir(e, false), "repetir um vídeo gerado");
                     }),
                     &e);
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
  }
  return coluna;
}

// ---- bar of a ready video ----

base::Tarefa<void> copiarPara(std::string origem, std::string destino, GtkWidget* tela) {
  auto copiar = [origem, destino]() -> std::string {
    std::error_code ec;
    fs::copy_file(origem, destino, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::permissions(destino, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read, ec);
    return ec ? ec.message() : std::string();
  };
  std::string erro = co_await base::emTrabalhador(std::move(copiar));
  avisarNoTopo(tela, AvisoNoTopo{erro.empty() ? std::string(t("Vídeo salvo.")) : std::string(t("Não consegui salvar o vídeo."))});
}

void salvarComo(EstadoDoCartao& e, GtkWidget* origem, const std::string& caminho, const std::string& nome) {
  GtkWidget* janela = gtk_widget_get_toplevel(origem);
  GtkFileChooserNative* dialogo = gtk_file_chooser_native_new(
      t("Baixar"), GTK_IS_WINDOW(janela) ? GTK_WINDOW(janela) : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, t("Salvar"),
      t("Cancelar"));
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialogo), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialogo), nome.c_str());
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialogo)) == GTK_RESPONSE_ACCEPT) {
    if (char* destino = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogo))) {
      e.tarefas.disparar(copiarPara(caminho, destino, e.raiz), "salvar um vídeo gerado");
      g_free(destino);
    }
  }
  g_object_unref(dialogo);
}

base::Tarefa<void> abrirNoReprodutor(EstadoDoCartao* e, std::string caminho) {
  try {
    auto abrir = e->opcoes.reprodutor.abrir ? e->opcoes.reprodutor.abrir(caminho)
                                            : AberturaDeUrls::instance().abrirArquivo(caminho);
    co_await std::move(abrir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& erro) {
    avisarNoTopo(e->raiz, AvisoNoTopo{erro.what()});
  }
}

GtkWidget* barraDoPronto(EstadoDoCartao& e) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(linha, "video-pronto");
  struct Acao {
    const char* texto;
    const char* nome;
    int qual;
  };
  const std::string nome = "video-zerezi-" + e.id.substr(0, 8) + ".mp4";
  for (const Acao& a : {Acao{"Baixar", "video-baixar", 0}, Acao{"Compartilhar", "video-compartilhar", 1},
                        Acao{"Abrir no reprodutor", "video-abrir", 2}}) {
    if (a.qual == 1 && !e.opcoes.compartilhar) continue;
    GtkWidget* b = botao(t(a.texto), a.nome);
    g_object_set_data_full(G_OBJECT(b), "nome", g_strdup(nome.c_str()), g_free);
    g_object_set_data(G_OBJECT(b), "qual", GINT_TO_POINTER(a.qual));
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* e = static_cast<EstadoDoCartao*>(d);
                       if (!e->local) return;
                       const std::string caminho = *e->local;
                       const std::string nome = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "nome"));
                       switch (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "qual"))) {
                       case 0:
                         if (e->opcoes.baixar) e->opcoes.baixar(GTK_WIDGET(b), caminho, "video/mp4", nome);
                         else salvarComo(*e, GTK_WIDGET(b), caminho, nome);
                         break;
                       case 1:
                         e->opcoes.compartilhar(GTK_WIDGET(b), caminho, "video/mp4", nome);
                         break;
                       default:
                         e->tarefas.disparar(abrirNoReprodutor(e, caminho), "abrir um vídeo gerado");
                       }
                     }),
                     &e);
    gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  return linha;
}

} // namespace

void reconstruir(EstadoDoCartao& e) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(e.raiz));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);

  const double proporcao = proporcaoDoVideo(e.info);
  const int largura = larguraMaxima(proporcao);
  gtk_widget_set_size_request(e.raiz, largura, -1);
  std::string estado = texto(e.info, "estado");
  if (estado.empty()) estado = "fila";
  const bool pronto = estado == "pronto" && e.local;
  GtkWidget* quadro = nullptr;
  if (pronto) {
    quadro = ReprodutorDoVideo(*e.local, proporcao, booleano(e.info, "sensivel", false), e.opcoes.reprodutor);
  } else if (estado == "erro" || estado == "cancelado" || estado == "expirado") {
    quadro = quadroParado(e);
  } else {
    quadro = quadroSendoCriado(e, largura, proporcao);
  }
  gtk_box_pack_start(GTK_BOX(e.raiz), quadro, FALSE, FALSE, 0);
  if (e.opcoes.transparencia) {
    if (GtkWidget* nota = e.opcoes.transparencia(!videoTerminou(e.info), numero(e.info, "posicao"),
                                                 numero(e.info, "estimativa_s")))
      gtk_box_pack_start(GTK_BOX(e.raiz), nota, FALSE, FALSE, 0);
  }
  if (pronto) gtk_box_pack_start(GTK_BOX(e.raiz), barraDoPronto(e), FALSE, FALSE, 0);
  if (!e.erro.empty()) {
    GtkWidget* l = rotulo(e.erro, "video-erro");
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    adicionarClasse(l, "video-erro");
    gtk_box_pack_start(GTK_BOX(e.raiz), l, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(e.raiz);
}

} // namespace zerezi::video
