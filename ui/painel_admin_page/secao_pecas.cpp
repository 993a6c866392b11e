#include "ui/painel_admin_page/secao_pecas.hpp"

#include <gtk/gtk.h>

#include <charconv>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/painel_admin_page/formulario_do_painel.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::painel_admin {

using nlohmann::json;

double num(const json& v) {
  if (v.is_number()) return v.get<double>();
  const std::string texto = base::aparar(v.is_string() ? v.get<std::string>() : v.dump());
  double r = 0;
  const char* fim = texto.data() + texto.size();
  auto [onde, erro] = std::from_chars(texto.data(), fim, r);
  if (texto.empty() || erro != std::errc() || onde != fim || !std::isfinite(r)) return 0;
  return r;
}

std::string milhar(const json& v) {
  const double n = std::round(num(v));
  if (!std::isfinite(n) || std::fabs(n) >= 9.2e18) return "0";
  const long long inteiro = static_cast<long long>(n);
  const std::string digitos = std::to_string(inteiro < 0 ? -inteiro : inteiro);
  std::string r;
  for (std::size_t i = 0; i < digitos.size(); ++i) {
    if (i > 0 && (digitos.size() - i) % 3 == 0) r += '.';
    r += digitos[i];
  }
  return inteiro < 0 ? "-" + r : r;
}

std::string comCasas(double v, int casas) {
  if (!std::isfinite(v)) v = 0;
  const double escala = std::pow(10.0, casas);
  const double arredondado = std::round(v * escala) / escala;
  char buf[64];
  auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, arredondado == 0 ? 0.0 : arredondado,
                                   std::chars_format::fixed, casas);
  return erro == std::errc() ? std::string(buf, fim) : "0";
}

namespace secao_pecas_detalhe {

constexpr const char* kMenu = "painel-menu-de-acoes";

void abrirMenu(GtkWidget* botao, std::vector<EntradaDoMenu> entradas) {
  if (entradas.empty()) return;
  if (auto* antigo = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(botao), kMenu))) gtk_widget_destroy(antigo);
  GtkWidget* menu = gtk_menu_new();
  gtk_widget_set_name(menu, "painel-menu");
  atk_object_set_name(gtk_widget_get_accessible(menu), t("Ações"));
  for (auto& e : entradas) {
    GtkWidget* item = gtk_menu_item_new_with_label(e.rotulo.c_str());
    gtk_widget_set_name(item, e.nome.c_str());
    auto* f = new std::function<void()>(std::move(e.escolher));
    g_signal_connect_data(
        item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer d) {
          depois(*static_cast<std::function<void()>*>(d));
        }),
        f, [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
        static_cast<GConnectFlags>(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), botao, nullptr);
  g_object_set_data(G_OBJECT(botao), kMenu, menu);
  g_signal_connect(menu, "destroy", G_CALLBACK(+[](GtkWidget* m, gpointer) {
                     GtkWidget* b = gtk_menu_get_attach_widget(GTK_MENU(m));
                     if (b && g_object_get_data(G_OBJECT(b), kMenu) == m) g_object_set_data(G_OBJECT(b), kMenu, nullptr);
                   }),
                   nullptr);
  gtk_menu_popup_at_widget(GTK_MENU(menu), botao, GDK_GRAVITY_SOUTH_EAST, GDK_GRAVITY_NORTH_EAST, nullptr);
}

} // namespace secao_pecas_detalhe

GtkWidget* menuDeAcoes(const std::string& nome, std::function<std::vector<EntradaDoMenu>()> entradas, bool sensivel) {
  using namespace secao_pecas_detalhe;
  GtkWidget* b = gtk::botaoDeIcone("view-more-symbolic", nome.c_str(), t("Ações"));
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  gtk_widget_set_sensitive(b, sensivel);
  gtk::aoClicar(b, [b, entradas = std::move(entradas)] { abrirMenu(b, entradas()); });
  // The menu hangs on the button's window, not inside it: it goes with it.
  g_signal_connect(b, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (auto* m = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(w), kMenu))) gtk_widget_destroy(m);
                   }),
                   nullptr);
  return b;
}

GtkWidget* anelDeOcupado(const std::string& nome) {
  GtkWidget* s = gtk_spinner_new();
  gtk_widget_set_name(s, nome.c_str());
  gtk_widget_set_size_request(s, 18, 18);
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  gtk_spinner_start(GTK_SPINNER(s));
  atk_object_set_name(gtk_widget_get_accessible(s), t("Salvando..."));
  return s;
}

GtkWidget* seletorDeVistas(const std::string& nome, const std::vector<std::pair<std::string, std::string>>& opcoes,
                           const std::string& atual, std::function<void(std::string)> escolher) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(caixa, nome.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "linked");
  gtk_widget_set_halign(caixa, GTK_ALIGN_START);
  using Escolha = std::pair<std::string, std::shared_ptr<std::function<void(std::string)>>>;
  auto f = std::make_shared<std::function<void(std::string)>>(std::move(escolher));
  GtkWidget* anterior = nullptr;
  std::vector<std::pair<GtkWidget*, std::string>> botoes;
  for (const auto& [valor, rotulo] : opcoes) {
    GtkWidget* b =
        gtk_radio_button_new_with_label_from_widget(anterior ? GTK_RADIO_BUTTON(anterior) : nullptr, rotulo.c_str());
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (nome + "-" + valor).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), valor == atual);
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
    botoes.emplace_back(b, valor);
    anterior = b;
  }
  // Connected once every segment stands, so building fires nothing.
  for (const auto& [b, valor] : botoes) {
    if (valor == atual) continue;
    g_signal_connect_data(
        b, "toggled", G_CALLBACK((+[](GtkToggleButton* t, gpointer d) {
          if (!gtk_toggle_button_get_active(t)) return;
          auto* e = static_cast<Escolha*>(d);
          // The redraw replaces these buttons: it waits until the click is over.
          depois([fn = e->second, valor = e->first] { (*fn)(valor); });
        })),
        new Escolha(valor, f), [](gpointer d, GClosure*) { delete static_cast<Escolha*>(d); },
        static_cast<GConnectFlags>(0));
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_widget_set_halign(rolagem, GTK_ALIGN_START);
  gtk_widget_set_margin_bottom(rolagem, 8);
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  return rolagem;
}

base::Tarefa<bool> perguntar(GtkWidget* origem, std::string nome, std::string titulo, std::string texto,
                             std::string botao) {
  GtkWidget* d = AdminDialogo(origem, nome.c_str(), titulo.c_str());
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_set_spacing(GTK_BOX(area), 10);
  gtk_box_pack_start(GTK_BOX(area), AdminTituloDoDialogo(titulo.c_str()), FALSE, FALSE, 0);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 52);
  gtk_box_pack_start(GTK_BOX(area), l, FALSE, FALSE, 0);
  GtkWidget* c = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(c, "dialogo-botao-cancelar");
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), botao.c_str(), GTK_RESPONSE_OK);
  gtk_widget_set_name(b, "dialogo-botao-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "destructive-action");
  // A slip of Enter must not remove anything.
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(c);
  WidgetVivo vivo(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  co_return r == GTK_RESPONSE_OK && vivo;
}

Editor::Editor(GtkWidget* origem, const char* nome, const std::string& titulo) {
  dialogo_ = formulario::dialogo(origem, nome, titulo, &coluna_);
  gtk_dialog_set_default_response(GTK_DIALOG(dialogo_), GTK_RESPONSE_OK);
}

GtkWidget* Editor::campo(const char* nome, const char* texto, const std::string& inicial, bool editavel, bool digitos) {
  GtkWidget* e = formulario::linha(coluna_, nome, texto, inicial, editavel);
  gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
  if (digitos) gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_DIGITS);
  campos_.push_back(e);
  return e;
}

GtkWidget* Editor::area(const char* nome, const char* texto, const std::string& inicial, int linhasMin,
                        int linhasMax) {
  GtkWidget* v = formulario::texto(coluna_, nome, texto, inicial, linhasMin, linhasMax);
  campos_.push_back(v);
  return v;
}

void Editor::nota(const char* texto) {
  GtkWidget* l = gtk_label_new(texto);
  gtk_widget_set_name(l, "dialogo-nota");
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 60);
  gtk_widget_set_margin_top(l, 8);
  estiloLocal(l, "font-size: 12px; opacity: 0.8;");
  gtk_box_pack_start(GTK_BOX(coluna_), l, FALSE, FALSE, 0);
}

base::Tarefa<std::optional<std::vector<std::string>>> Editor::mostrar(GtkWidget* foco) {
  GtkWidget* d = dialogo_;
  auto campos = campos_;
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(d)));
  if (foco) gtk_widget_grab_focus(foco);
  WidgetVivo vivo(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  if (r != GTK_RESPONSE_OK || !vivo) co_return std::nullopt;
  std::vector<std::string> textos;
  for (GtkWidget* c : campos) {
    if (GTK_IS_TEXT_VIEW(c)) {
      GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(c));
      GtkTextIter ini, fim;
      gtk_text_buffer_get_bounds(b, &ini, &fim);
      char* s = gtk_text_buffer_get_text(b, &ini, &fim, FALSE);
      textos.emplace_back(s ? s : "");
      g_free(s);
    } else {
      textos.push_back(gtk_entry_get_text(GTK_ENTRY(c)));
    }
  }
  co_return textos;
}

} // namespace zerezi::painel_admin
