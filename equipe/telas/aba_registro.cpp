#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/abas_conteudo.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/registro_da_equipe.hpp"
#include "equipe/telas/tarefas_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

using nlohmann::json;

namespace aba_registro_detalhe {

struct Estado {
  std::shared_ptr<AbaViva> vida;
  std::string equipeId;
  // None until the first load succeeded.
  std::optional<std::vector<EntradaDoRegistro>> entradas;
  std::string filtro = "todos";
  bool iniciada = false;
  bool marcando = false;
  GtkWidget* carregando = nullptr;
  GtkWidget* filtros = nullptr;
  GtkWidget* linhas = nullptr;
  std::vector<std::pair<std::string, GtkWidget*>> chips;
};

void desenhar(const std::shared_ptr<Estado>& e);

base::Tarefa<void> carregar(std::shared_ptr<Estado> e) {
  auto pedido = pedirDaAba(e->vida, "GET", caminhoCodificado({e->equipeId, "registro"}));
  const std::optional<json> resposta = co_await std::move(pedido);
  if (!resposta) co_return;
  std::vector<EntradaDoRegistro> entradas;
  for (const json& x : objetosDoData(*resposta)) entradas.push_back(lerEntradaDoRegistro(x));
  e->entradas = std::move(entradas);
  desenhar(e);
}

std::string escapar(const std::string& texto) {
  char* x = g_markup_escape_text(texto.c_str(), -1);
  std::string r = x ? x : "";
  g_free(x);
  return r;
}

// "<actor> <label> <target> <detail>": the actor bold, the target semibold,
// the detail muted; texts from the service are escaped, never markup.
std::string marcacaoDaEntrada(const EntradaDoRegistro& x) {
  std::string m = "<b>" + escapar(x.ator + " ") + "</b>" + escapar(rotuloDaAcaoDaEquipe(x.acao));
  if (!x.alvo.empty()) m += " <span weight=\"semibold\">" + escapar(x.alvo) + "</span>";
  const std::string detalhe = detalheDoRegistro(x.acao, x.detalhe);
  if (!detalhe.empty()) m += " <span alpha=\"62%\">" + escapar(detalhe) + "</span>";
  return m;
}

GtkWidget* itemDoRegistro(const EntradaDoRegistro& x, bool ultimoDoDia) {
  const IconeDaAcao icone = iconeDaAcao(x.acao);
  const std::string cor = icone.cor.hex();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(linha, "registro-linha");

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(coluna, 40, -1);
  GtkWidget* circulo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(circulo, "registro-icone");
  gtk_widget_set_size_request(circulo, 32, 32);
  gtk_widget_set_halign(circulo, GTK_ALIGN_CENTER);
  estiloLocal(circulo, "background-color: alpha(" + cor + ", 0.14); border-radius: 16px;");
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone.icone.c_str(), GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(imagem), 17);
  estiloLocal(imagem, "color: " + cor + ";");
  gtk_box_set_center_widget(GTK_BOX(circulo), imagem);
  gtk_widget_set_valign(imagem, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), circulo, FALSE, FALSE, 0);
  if (!ultimoDoDia) {
    GtkWidget* conector = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(conector, "registro-conector");
    gtk_widget_set_size_request(conector, 2, -1);
    gtk_widget_set_halign(conector, GTK_ALIGN_CENTER);
    estiloLocal(conector, "background-color: alpha(@theme_fg_color, 0.15);");
    gtk_box_pack_start(GTK_BOX(coluna), conector, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), coluna, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_margin_top(textos, 5);
  gtk_widget_set_margin_bottom(textos, 14);
  GtkWidget* frase = gtk_label_new(nullptr);
  gtk_widget_set_name(frase, "registro-texto");
  gtk_label_set_markup(GTK_LABEL(frase), marcacaoDaEntrada(x).c_str());
  gtk_label_set_xalign(GTK_LABEL(frase), 0);
  gtk_label_set_line_wrap(GTK_LABEL(frase), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(frase), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(frase), FALSE);
  gtk_box_pack_start(GTK_BOX(textos), frase, FALSE, FALSE, 0);
  const std::string data = dataCurta(x.quando);
  const auto espaco = data.find(' ');
  GtkWidget* hora = gtk_label_new(espaco == std::string::npos ? "" : data.substr(espaco + 1).c_str());
  gtk_widget_set_name(hora, "registro-hora");
  gtk_label_set_xalign(GTK_LABEL(hora), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(hora), "dim-label");
  estiloLocal(hora, "font-size: 11.5pt;");
  gtk_box_pack_start(GTK_BOX(textos), hora, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  return linha;
}

void marcarChips(Estado& e) {
  e.marcando = true;
  for (auto& [grupo, chip] : e.chips) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), grupo == e.filtro);
  e.marcando = false;
}

void desenhar(const std::shared_ptr<Estado>& e) {
  if (!e->vida->viva()) return;
  const bool pronta = e->entradas.has_value();
  gtk_widget_set_visible(e->carregando, !pronta);
  if (pronta)
    gtk_spinner_stop(GTK_SPINNER(e->carregando));
  else
    gtk_spinner_start(GTK_SPINNER(e->carregando));
  gtk_widget_set_visible(e->filtros, pronta);
  gtk::esvaziar(e->linhas);
  if (!pronta) return;
  marcarChips(*e);
  const std::vector<LinhaDoRegistro> linhas = linhasDoRegistro(*e->entradas, e->filtro);
  if (linhas.empty()) {
    GtkWidget* vazio = gtk_label_new(t("Nada registrado aqui ainda."));
    gtk_widget_set_name(vazio, "registro-vazio");
    gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
    gtk_widget_set_halign(vazio, GTK_ALIGN_CENTER);
    g_object_set(vazio, "margin", 24, nullptr);
    gtk_box_pack_start(GTK_BOX(e->linhas), vazio, FALSE, FALSE, 0);
  }
  bool primeiro = true;
  for (const LinhaDoRegistro& l : linhas) {
    if (!l.dia.empty()) {
      GtkWidget* dia = gtk_label_new(l.dia.c_str());
      gtk_widget_set_name(dia, "registro-dia");
      gtk_label_set_xalign(GTK_LABEL(dia), 0);
      gtk_style_context_add_class(gtk_widget_get_style_context(dia), "dim-label");
      estiloLocal(dia, "font-weight: 600;");
      gtk_widget_set_margin_top(dia, primeiro ? 0 : 14);
      gtk_widget_set_margin_bottom(dia, 8);
      primeiro = false;
      gtk_box_pack_start(GTK_BOX(e->linhas), dia, FALSE, FALSE, 0);
      continue;
    }
    gtk_box_pack_start(GTK_BOX(e->linhas), itemDoRegistro((*e->entradas)[l.indice], l.ultimoDoDia), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(e->linhas);
}

GtkWidget* chipDoFiltro(const std::shared_ptr<Estado>& e, const FiltroDoRegistro& f) {
  GtkWidget* chip = gtk_toggle_button_new();
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* imagem = gtk_image_new_from_icon_name(f.icone, GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(imagem), 16);
  gtk_box_pack_start(GTK_BOX(dentro), imagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t(f.texto)), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(chip), dentro);
  nomearControle(chip, std::string("registro-filtro-") + f.grupo, t(f.texto));
  estiloLocal(chip, "border-radius: 16px; padding: 4px 12px;");
  std::weak_ptr<Estado> fraco = e;
  auto* escolher = new std::function<void()>([fraco, grupo = std::string(f.grupo)] {
    auto e = fraco.lock();
    if (!e || e->marcando) return;
    // Tapping the chosen chip keeps it chosen.
    e->filtro = grupo;
    desenhar(e);
  });
  g_signal_connect_data(
      chip, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
      escolher, [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, G_CONNECT_DEFAULT);
  return chip;
}

} // namespace aba_registro_detalhe

namespace ard = aba_registro_detalhe;

GtkWidget* AbaRegistroDaEquipe(const ResumoEquipe& equipe) {
  auto e = std::make_shared<ard::Estado>();
  e->equipeId = equipe.id;
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  e->carregando = gtk_spinner_new();
  gtk_widget_set_name(e->carregando, "registro-carregando");
  gtk_widget_set_size_request(e->carregando, 32, 32);
  gtk_widget_set_halign(e->carregando, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(e->carregando, 48);
  gtk_widget_set_no_show_all(e->carregando, TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), e->carregando, FALSE, FALSE, 0);

  e->filtros = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(e->filtros, "registro-filtros");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(e->filtros), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(e->filtros), TRUE);
  gtk_widget_set_margin_bottom(e->filtros, 16);
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  for (const FiltroDoRegistro& f : kFiltrosDoRegistro) {
    GtkWidget* chip = ard::chipDoFiltro(e, f);
    e->chips.emplace_back(f.grupo, chip);
    gtk_box_pack_start(GTK_BOX(fila), chip, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(e->filtros), fila);
  gtk_widget_show_all(e->filtros);
  gtk_widget_set_no_show_all(e->filtros, TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), e->filtros, FALSE, FALSE, 0);

  e->linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->linhas, "registro-linhas");
  gtk_box_pack_start(GTK_BOX(conteudo), e->linhas, FALSE, FALSE, 0);

  std::weak_ptr<ard::Estado> fraco = e;
  GtkWidget* aba = molduraDaAba(
      "equipe-registro", conteudo, [fraco] { return recarregarSeVivo<ard::Estado>(fraco, &ard::carregar); }, nullptr);
  e->vida = std::make_shared<AbaViva>(aba);
  prenderAoWidget(aba, e);
  ard::desenhar(e);
  // The first load waits until the tab is first shown.
  g_signal_connect_data(
      aba, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto e = static_cast<std::weak_ptr<ard::Estado>*>(d)->lock();
        if (!e || e->iniciada) return;
        e->iniciada = true;
        base::disparar(ard::carregar(e), "registro da equipe");
      }),
      new std::weak_ptr<ard::Estado>(e),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<ard::Estado>*>(d); }, G_CONNECT_DEFAULT);
  return aba;
}

} // namespace zerezi
