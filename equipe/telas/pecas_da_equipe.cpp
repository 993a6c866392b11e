#include "equipe/telas/pecas_da_equipe.hpp"

#include <gtk/gtk.h>

#include <ctime>
#include <exception>

#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace pecas_da_equipe_detalhe {

// The tab as the coroutines see it: the widget while it lives, cleared on
// destroy, so a late answer never touches a freed widget.
struct VidaDaAba {
  GtkWidget* aba = nullptr;
  bool viva = false;
};

std::string doisDigitos(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

std::tm horaLocal(std::int64_t quando) {
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(quando);
  localtime_r(&t, &tm);
  return tm;
}

} // namespace pecas_da_equipe_detalhe

namespace pecas_d = pecas_da_equipe_detalhe;

void avisarEquipe(GtkWidget* contexto, const std::string& texto) {
  if (!contexto || texto.empty() || gtk_widget_in_destruction(contexto)) return;
  GtkWidget* janela = gtk_widget_get_toplevel(contexto);
  if (!janela || !gtk_widget_is_toplevel(janela)) return;
  avisarNoTopo(contexto, AvisoNoTopo{.texto = texto});
}

struct DetalheDaEquipe::Vida : pecas_d::VidaDaAba {};

DetalheDaEquipe::DetalheDaEquipe(GtkWidget* aba, std::string equipeId, std::function<void()> aoMudar)
    : vida_(std::make_shared<Vida>()), equipeId_(std::move(equipeId)), aoMudar_(std::move(aoMudar)) {
  if (!aba) return;
  vida_->aba = aba;
  vida_->viva = true;
  g_signal_connect_data(
      aba, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto& v = **static_cast<std::shared_ptr<Vida>*>(d);
        v.viva = false;
        v.aba = nullptr;
      }),
      new std::shared_ptr<Vida>(vida_), +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Vida>*>(d); },
      GConnectFlags(0));
}

DetalheDaEquipe::~DetalheDaEquipe() = default;

std::string DetalheDaEquipe::papel() const {
  if (!detalhe_ || !detalhe_->is_object()) return {};
  auto it = detalhe_->find("papel");
  if (it == detalhe_->end() || !it->is_string()) return {};
  return it->get<std::string>();
}

bool DetalheDaEquipe::dono() const { return papel() == "dono"; }

bool DetalheDaEquipe::admin() const {
  const auto p = papel();
  return p == "dono" || p == "admin";
}

std::vector<nlohmann::json> DetalheDaEquipe::membros() const {
  std::vector<nlohmann::json> r;
  if (!detalhe_ || !detalhe_->is_object()) return r;
  auto it = detalhe_->find("membros");
  if (it == detalhe_->end() || !it->is_array()) return r;
  for (const auto& m : *it)
    if (m.is_object()) r.push_back(m);
  return r;
}

GtkWidget* DetalheDaEquipe::aba() const { return vida_->viva ? vida_->aba : nullptr; }

base::Tarefa<void> DetalheDaEquipe::carregarDetalhe() {
  auto eu = shared_from_this();
  const auto conta = EquipeApi::guarda().capturar();
  std::exception_ptr erro;
  nlohmann::json resposta;
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({equipeId_}));
    resposta = co_await std::move(pedido);
  } catch (const ContaMudou&) {
    co_return;
  } catch (...) {
    erro = std::current_exception();
  }
  if (!EquipeApi::guarda().atual(conta) || !aba()) co_return;
  if (erro) {
    avisarEquipe(aba(), textoDoErroDaEquipe(erro));
    co_return;
  }
  definirDetalhe(std::move(resposta));
}

base::Tarefa<bool> DetalheDaEquipe::fazer(std::string metodo, std::string caminho, nlohmann::json corpo,
                                          std::string ok) {
  auto eu = shared_from_this();
  const auto conta = EquipeApi::guarda().capturar();
  std::exception_ptr erro;
  nlohmann::json resposta;
  try {
    auto pedido = EquipeApi::pedir(std::move(metodo), std::move(caminho), std::move(corpo));
    resposta = co_await std::move(pedido);
  } catch (const ContaMudou&) {
    co_return false;
  } catch (...) {
    erro = std::current_exception();
  }
  if (!EquipeApi::guarda().atual(conta)) co_return false;
  if (erro) {
    avisarEquipe(aba(), textoDoErroDaEquipe(erro));
    co_return false;
  }
  if (!ok.empty()) avisarEquipe(aba(), ok);
  if (aba()) {
    auto m = resposta.is_object() ? resposta.find("membros") : resposta.end();
    if (resposta.is_object() && m != resposta.end() && m->is_array()) {
      definirDetalhe(std::move(resposta));
    } else {
      auto recarga = carregarDetalhe();
      co_await std::move(recarga);
    }
  }
  if (EquipeApi::guarda().atual(conta)) base::disparar(EquipeEstado::instance().carregar(), "recarregar as equipes");
  co_return true;
}

void DetalheDaEquipe::definirDetalhe(nlohmann::json detalhe) {
  detalhe_ = std::move(detalhe);
  if (aoMudar_ && aba()) aoMudar_();
}

namespace pecas_da_equipe_detalhe {

constexpr const char* kCssDaEquipe = R"(
.equipe-papel { border-radius: 8px; padding: 2px 8px; }
.equipe-papel.interativa { padding-right: 2px; }
.equipe-papel label { font-size: 11.5px; font-weight: 600; }
.equipe-papel.dono { background-color: rgba(217, 119, 6, 0.12); }
.equipe-papel.dono label, .equipe-papel.dono image { color: #D97706; }
.equipe-papel.admin { background-color: rgba(124, 58, 237, 0.12); }
.equipe-papel.admin label, .equipe-papel.admin image { color: #7C3AED; }
.equipe-papel.membro { background-color: alpha(@theme_fg_color, 0.08); }
.equipe-papel.membro label, .equipe-papel.membro image { color: alpha(@theme_fg_color, 0.65); }
.equipe-mudo { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }
.equipe-nome { font-size: 14.5px; font-weight: 600; }
.equipe-divisoria { background-color: alpha(@theme_fg_color, 0.08); }
button.equipe-botao-liso { padding: 0; min-height: 0; min-width: 0; }
.equipe-perigo, button.equipe-perigo image { color: @error_color; }
)";

} // namespace pecas_da_equipe_detalhe

void classeDaEquipe(GtkWidget* w, const char* classe) {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(pecas_d::kCssDaEquipe);
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
}

std::string rotuloDoPapelDaEquipe(std::string_view papel) {
  if (papel == "dono") return t("Dono");
  if (papel == "admin") return t("Admin");
  return t("Membro");
}

GtkWidget* EtiquetaDoPapel(std::string_view papel, bool interativa) {
  const char* tom = papel == "dono" ? "dono" : papel == "admin" ? "admin" : "membro";
  const std::string rotulo = rotuloDoPapelDaEquipe(papel);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(caixa, "equipe-etiqueta-do-papel");
  gtk_widget_set_halign(caixa, GTK_ALIGN_START);
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  classeDaEquipe(caixa, "equipe-papel");
  classeDaEquipe(caixa, tom);
  if (interativa) classeDaEquipe(caixa, "interativa");
  GtkWidget* texto = gtk_label_new(rotulo.c_str());
  gtk_box_pack_start(GTK_BOX(caixa), texto, FALSE, FALSE, 0);
  if (interativa) {
    GtkWidget* seta = gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(seta), 18);
    gtk_box_pack_start(GTK_BOX(caixa), seta, FALSE, FALSE, 0);
  }
  atk_object_set_name(gtk_widget_get_accessible(caixa), rotulo.c_str());
  gtk_widget_show_all(caixa);
  return caixa;
}

std::string textoDeHaQuanto(std::int64_t quando, std::int64_t agora) {
  if (quando < 1) return {};
  if (agora < 0) agora = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t passou = agora - quando;
  const std::int64_t minutos = passou / 60;
  const std::int64_t horas = passou / 3600;
  const std::int64_t dias = passou / 86400;
  if (minutos < 1) return t("agora");
  if (minutos < 60) return std::string(t("há")) + " " + std::to_string(minutos) + " min";
  if (horas < 24) return std::string(t("há")) + " " + std::to_string(horas) + " h";
  if (dias < 2) return t("ontem");
  if (dias >= 7) {
    const auto tm = pecas_d::horaLocal(quando);
    return pecas_d::doisDigitos(tm.tm_mday) + "/" + pecas_d::doisDigitos(tm.tm_mon + 1);
  }
  return std::string(t("há")) + " " + std::to_string(dias) + " " + t("dias");
}

std::string dataCurta(std::int64_t quando) {
  if (quando < 1) return {};
  const auto tm = pecas_d::horaLocal(quando);
  return pecas_d::doisDigitos(tm.tm_mday) + "/" + pecas_d::doisDigitos(tm.tm_mon + 1) + " " +
         pecas_d::doisDigitos(tm.tm_hour) + ":" + pecas_d::doisDigitos(tm.tm_min);
}

std::string horaCurtaDaEquipe(std::int64_t quando) {
  if (quando < 1) return {};
  const auto tm = pecas_d::horaLocal(quando);
  return pecas_d::doisDigitos(tm.tm_hour) + ":" + pecas_d::doisDigitos(tm.tm_min);
}

std::string textoDoVistoPorUltimo(std::int64_t quando, std::int64_t agora) {
  if (agora < 0) agora = static_cast<std::int64_t>(std::time(nullptr));
  // Local midnights, so a summer-time change never moves the day.
  auto meiaNoite = [](std::int64_t s) {
    auto tm = pecas_d::horaLocal(s);
    tm.tm_hour = 12; // noon keeps mktime off the hour that may not exist
    tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
  };
  const std::int64_t dias = (meiaNoite(agora) - meiaNoite(quando) + 3600) / 86400;
  const std::string hora = horaCurtaDaEquipe(quando);
  if (dias < 1) return std::string(t("visto por último hoje às")) + " " + hora;
  if (dias == 1) return std::string(t("visto por último ontem às")) + " " + hora;
  const auto tm = pecas_d::horaLocal(quando);
  return std::string(t("visto por último em")) + " " + pecas_d::doisDigitos(tm.tm_mday) + "/" +
         pecas_d::doisDigitos(tm.tm_mon + 1) + " " + t("às") + " " + hora;
}

GtkWidget* DialogoDaEquipe(GtkWidget* contexto, const std::string& nome, const std::string& icone,
                           const std::string& titulo, int largura) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  if (!topo || !GTK_IS_WINDOW(topo)) return nullptr;
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome.c_str());
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), largura, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  if (!icone.empty()) {
    GtkWidget* i = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_box_pack_start(GTK_BOX(cabeca), i, FALSE, FALSE, 0);
  }
  GtkWidget* rotulo = rotuloEstilizado(titulo, "font-size: 16px; font-weight: 700;", false);
  gtk_widget_set_name(rotulo, "dialogo-titulo");
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_box_pack_start(GTK_BOX(cabeca), rotulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(d), titulo.c_str());
  return d;
}

GtkWidget* botoesDoDialogoDaEquipe(GtkWidget* dialogo, const std::string& confirmar, const std::string& chave,
                                   EstiloDaConfirmacao estilo, const std::string& icone) {
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(dialogo), confirmar.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(sim, chave.c_str());
  if (!icone.empty()) {
    gtk_button_set_image(GTK_BUTTON(sim), gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(sim), TRUE);
  }
  gtk_style_context_add_class(gtk_widget_get_style_context(sim),
                              estilo == EstiloDaConfirmacao::perigo ? "destructive-action" : "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
  return sim;
}

base::Tarefa<bool> confirmarNaEquipe(GtkWidget* contexto, std::string titulo, std::string mensagem,
                                     std::string confirmar, EstiloDaConfirmacao estilo) {
  GtkWidget* d = DialogoDaEquipe(contexto, "equipe-confirmacao", {}, titulo, 400);
  if (!d) co_return false;
  GtkWidget* texto = gtk_label_new(mensagem.c_str());
  gtk_widget_set_name(texto, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 48);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), texto, FALSE, FALSE, 0);
  botoesDoDialogoDaEquipe(d, confirmar, "equipe-confirmar", estilo);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  co_return r == GTK_RESPONSE_ACCEPT;
}

namespace pecas_da_equipe_detalhe {

// The frame's reload: one at a time, the spinner on while it runs.
struct Recarga {
  std::function<base::Tarefa<void>()> recarregar;
  GtkWidget* indicador = nullptr;
  bool rodando = false;
};

base::Tarefa<void> rodarRecarga(std::shared_ptr<Recarga> r) {
  r->rodando = true;
  if (r->indicador) {
    gtk_widget_show(r->indicador);
    gtk_spinner_start(GTK_SPINNER(r->indicador));
  }
  try {
    auto tarefa = r->recarregar();
    co_await std::move(tarefa);
  } catch (...) {
    // The tab's own reload shows its failure; the frame only stops spinning.
  }
  r->rodando = false;
  if (r->indicador) {
    gtk_spinner_stop(GTK_SPINNER(r->indicador));
    gtk_widget_hide(r->indicador);
  }
}

// The reload runs on a copy of the frame's pointer, so it outlives the frame.
void dispararRecarga(const std::shared_ptr<Recarga>& r) {
  if (r->rodando || !r->recarregar || !r->indicador) return;
  base::disparar(rodarRecarga(r), "recarregar a aba da equipe");
}

base::Tarefa<void> menuDoCentro(GtkWidget* centro, largura::Ponto ponto, std::shared_ptr<Recarga> r) {
  std::vector<SecaoDoMenu<int>> secoes(1);
  secoes[0].itens.push_back({.rotulo = t("Atualizar"),
                             .icone = "view-refresh-symbolic",
                             .valor = 1,
                             .chave = std::string("equipe-atualizar")});
  g_object_ref(centro);
  auto escolha = menuComSecoes<int>(centro, ponto, std::move(secoes));
  auto e = co_await std::move(escolha);
  const bool vivo = !gtk_widget_in_destruction(centro);
  g_object_unref(centro);
  if (e && vivo) dispararRecarga(r);
}

gboolean teclaDoCentro(GtkWidget* w, GdkEventKey* k, gpointer d) {
  auto& r = *static_cast<std::shared_ptr<Recarga>*>(d);
  if (k->keyval == GDK_KEY_F5) {
    dispararRecarga(r);
    return TRUE;
  }
  const bool shift = (k->state & GDK_SHIFT_MASK) != 0;
  if (k->keyval != GDK_KEY_Menu && !(k->keyval == GDK_KEY_F10 && shift)) return FALSE;
  GtkWidget* janela = gtk_widget_get_toplevel(w);
  int x = 0, y = 0;
  if (!janela || !gtk_widget_translate_coordinates(w, janela, 16, 16, &x, &y)) return FALSE;
  base::disparar(menuDoCentro(w, {double(x), double(y)}, r), "menu da aba da equipe");
  return TRUE;
}

} // namespace pecas_da_equipe_detalhe

GtkWidget* CentroDaEquipe(const std::vector<GtkWidget*>& filhos, std::function<base::Tarefa<void>()> recarregar) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(coluna, "equipe-centro-coluna");
  gtk_widget_set_margin_start(coluna, 16);
  gtk_widget_set_margin_top(coluna, 16);
  gtk_widget_set_margin_end(coluna, 16);
  gtk_widget_set_margin_bottom(coluna, 40);
  for (GtkWidget* f : filhos)
    if (f) gtk_box_pack_start(GTK_BOX(coluna), f, FALSE, TRUE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "equipe-centro");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_hexpand(rolagem, TRUE);
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(coluna, 880));

  GtkWidget* indicador = gtk_spinner_new();
  gtk_widget_set_name(indicador, "equipe-atualizando");
  gtk_widget_set_halign(indicador, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(indicador, GTK_ALIGN_START);
  gtk_widget_set_margin_top(indicador, 8);
  gtk_widget_set_size_request(indicador, 24, 24);
  atk_object_set_name(gtk_widget_get_accessible(indicador), t("Atualizando"));
  gtk_widget_set_no_show_all(indicador, TRUE);

  GtkWidget* centro = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(centro), rolagem);
  gtk_overlay_add_overlay(GTK_OVERLAY(centro), indicador);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(centro), indicador, TRUE);

  auto* r = new std::shared_ptr<pecas_d::Recarga>(std::make_shared<pecas_d::Recarga>());
  (*r)->recarregar = std::move(recarregar);
  (*r)->indicador = indicador;
  g_object_set_data_full(G_OBJECT(centro), "zerezi-recarga-da-equipe", r, [](gpointer d) {
    auto* p = static_cast<std::shared_ptr<pecas_d::Recarga>*>(d);
    (*p)->indicador = nullptr;
    delete p;
  });

  g_signal_connect(rolagem, "edge-overshot", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType p, gpointer d) {
                     if (p == GTK_POS_TOP)
                       pecas_d::dispararRecarga(*static_cast<std::shared_ptr<pecas_d::Recarga>*>(d));
                   }),
                   r);
  // F5 and the menu key reach the reload where nothing inside took the key.
  g_signal_connect(centro, "key-press-event", G_CALLBACK(pecas_d::teclaDoCentro), r);
  gtk_widget_show_all(centro);
  return centro;
}

GtkWidget* NumeroDaEquipe(const std::string& figura, const std::string& legenda, const std::string& icone,
                          const std::string& cor) {
  GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(tile, "equipe-numero");
  gtk_widget_set_size_request(tile, 132, -1);
  estilizar(tile, "box { border-radius: 12px; padding: 12px 14px; border: 1px solid "
                  "alpha(@theme_fg_color, 0.12); }");
  const std::string tinta = cor.empty() ? "@theme_selected_bg_color" : cor;
  GtkWidget* img = iconeColorido(icone, 20, tinta);
  gtk_widget_set_valign(img, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(tile), img, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* f = rotuloEstilizado(figura, "font-size: 22px; font-weight: 800;");
  gtk_widget_set_name(f, "equipe-numero-figura");
  GtkWidget* l = rotuloEstilizado(legenda, "font-size: 12px; color: alpha(@theme_fg_color, 0.65);");
  gtk_widget_set_name(l, "equipe-numero-legenda");
  gtk_box_pack_start(GTK_BOX(textos), f, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(tile), textos, TRUE, TRUE, 0);
  atk_object_set_name(gtk_widget_get_accessible(tile), (figura + " " + legenda).c_str());
  gtk_widget_show_all(tile);
  return tile;
}

} // namespace zerezi
