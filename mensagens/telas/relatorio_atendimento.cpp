#include "mensagens/telas/relatorio_atendimento.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "base/numeros.hpp"
#include "base/texto.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

using nlohmann::json;

namespace relatorio_atendimento {

namespace {

std::string comDecimais(double v, int casas) {
  std::string s = base::decimalFixo(v, casas == 0 ? 0 : 1);
  // A tiny negative value must not read as "-0".
  if (s == "-0" || s == "-0.0") s.erase(0, 1);
  return s;
}

} // namespace

std::string numero(const json& valor, bool tempo) {
  if (!valor.is_number()) return "—";
  const double v = valor.get<double>();
  if (!std::isfinite(v)) return "—";
  if (tempo) return comDecimais(v / 60.0, 1) + " min";
  if (valor.is_number_integer() || v == std::floor(v)) return comDecimais(v, 0);
  return comDecimais(v, 1);
}

std::vector<int> numerosDasCampanhas(const json& campanhas) {
  std::vector<int> numeros;
  if (!campanhas.is_array()) return numeros;
  std::map<std::pair<std::string, std::string>, int> vistos;
  for (const json& c : campanhas) {
    if (!c.is_object()) continue;
    auto parte = [&c](const char* chave) -> std::string {
      auto it = c.find(chave);
      // Absent reads as the empty text.
      if (it == c.end() || it->is_null()) return "s";
      return it->is_string() ? "s" + it->get<std::string>() : "j" + it->dump();
    };
    auto [it, novo] = vistos.emplace(std::make_pair(parte("caixa"), parte("campanha")), 0);
    if (novo) it->second = static_cast<int>(vistos.size());
    numeros.push_back(it->second);
  }
  return numeros;
}

std::string_view estadoDaCampanha(const json& estado) {
  if (estado.is_string()) {
    const auto& e = estado.get_ref<const std::string&>();
    if (e == "enviado") return "Enviado";
    if (e == "ignorado") return "Ignorado";
    if (e == "incerto") return "Incerto";
  }
  return "Pendente";
}

double preenchimentoDoDia(double volume, double maior) {
  const double escala = maior < 1 ? 1 : maior;
  if (!std::isfinite(volume) || volume <= 0) return 0;
  return std::min(1.0, volume / escala);
}

} // namespace relatorio_atendimento

namespace relatorio_atendimento_detalhe {

const json& campo(const json& registro, const char* chave) {
  static const json nada;
  if (!registro.is_object()) return nada;
  auto it = registro.find(chave);
  return it == registro.end() ? nada : *it;
}

std::vector<const json*> registros(const json& lista) {
  std::vector<const json*> r;
  if (!lista.is_array()) return r;
  for (const json& e : lista)
    if (e.is_object()) r.push_back(&e);
  return r;
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

GtkWidget* titulo(const std::string& texto) {
  GtkWidget* l = rotulo(texto, "relatorio-atendimento-titulo");
  estiloLocal(l, "font-weight: 700;");
  return l;
}

GtkWidget* divisor() { return gtk_separator_new(GTK_ORIENTATION_HORIZONTAL); }

GtkWidget* figura(const std::string& nome, const std::string& valor) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(caixa, "relatorio-atendimento-figura");
  GtkWidget* r = rotulo(nome);
  estiloLocal(r, "font-size: 0.85em; opacity: 0.7;");
  GtkWidget* v = rotulo(valor, "relatorio-atendimento-valor");
  estiloLocal(v, "font-weight: 700; font-size: 1.3em;");
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(caixa), (nome + ": " + valor).c_str());
  return caixa;
}

// A row of a list: title and subtitle on the left, a figure at the end.
GtkWidget* linha(const std::string& titulo, const std::string& subtitulo, const std::string& fim) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(l, "relatorio-atendimento-linha");
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(titulo, "relatorio-atendimento-linha-titulo"), FALSE, FALSE, 0);
  GtkWidget* sub = rotulo(subtitulo, "relatorio-atendimento-linha-subtitulo");
  estiloLocal(sub, "font-size: 0.85em; opacity: 0.75;");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), textos, TRUE, TRUE, 0);
  GtkWidget* f = rotulo(fim, "relatorio-atendimento-linha-fim");
  gtk_label_set_xalign(GTK_LABEL(f), 1);
  gtk_box_pack_end(GTK_BOX(l), f, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(l), (titulo + ", " + subtitulo + ", " + fim).c_str());
  return l;
}

double volumeDoDia(const json& dia) {
  const json& v = campo(dia, "volume");
  if (!v.is_number()) return 0;
  const double d = v.get<double>();
  return std::isfinite(d) ? d : 0;
}

void desenhar(GtkWidget* vista, const json& dados, const std::string& idioma) {
  using relatorio_atendimento::numero;
  auto tx = [&idioma](std::string_view s) { return textoAtendimento(s, idioma); };
  gtk::esvaziar(vista);
  GtkBox* caixa = GTK_BOX(vista);

  GtkWidget* cabeca = rotulo(tx("Últimos 30 dias"), "relatorio-atendimento-periodo");
  estiloLocal(cabeca, "font-weight: 700; font-size: 1.15em;");
  gtk_box_pack_start(caixa, cabeca, FALSE, FALSE, 0);

  const json& total = campo(dados, "total");
  GtkWidget* figuras = gtk_flow_box_new();
  gtk_widget_set_name(figuras, "relatorio-atendimento-totais");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(figuras), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(figuras), TRUE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(figuras), 5);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(figuras), 12);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(figuras), 8);
  gtk_container_add(GTK_CONTAINER(figuras), figura(tx("Volume"), numero(campo(total, "volume"))));
  gtk_container_add(GTK_CONTAINER(figuras),
                    figura(tx("Primeira resposta"), numero(campo(total, "primeira_resposta_s"), true)));
  gtk_container_add(GTK_CONTAINER(figuras), figura(tx("Resolução"), numero(campo(total, "resolucao_s"), true)));
  gtk_container_add(GTK_CONTAINER(figuras), figura(tx("CSAT"), numero(campo(total, "csat")) + " / 5"));
  gtk_container_add(GTK_CONTAINER(figuras), figura(tx("Avaliações"), numero(campo(total, "avaliacoes"))));
  gtk_box_pack_start(caixa, figuras, FALSE, FALSE, 0);

  gtk_box_pack_start(caixa, divisor(), FALSE, FALSE, 0);
  const auto dias = registros(campo(dados, "por_dia"));
  if (dias.empty()) {
    gtk_box_pack_start(caixa, rotulo(tx("Sem dados"), "relatorio-atendimento-sem-dados"), FALSE, FALSE, 0);
  }
  double maior = 0;
  for (const json* d : dias) maior = std::max(maior, volumeDoDia(*d));
  for (const json* d : dias) {
    const json& dia = campo(*d, "dia");
    const std::string textoDoDia = dia.is_string() ? dia.get<std::string>() : (dia.is_null() ? "" : dia.dump());
    const double volume = volumeDoDia(*d);
    const std::string textoDoVolume = numero(json(volume));
    GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(l, "relatorio-atendimento-dia");
    GtkWidget* r = rotulo(textoDoDia);
    gtk_widget_set_size_request(r, 96, -1);
    gtk_box_pack_start(GTK_BOX(l), r, FALSE, FALSE, 0);
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "relatorio-atendimento-barra");
    gtk_widget_set_valign(barra, GTK_ALIGN_CENTER);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), relatorio_atendimento::preenchimentoDoDia(volume, maior));
    gtk_widget_set_tooltip_text(barra, textoDoVolume.c_str());
    atk_object_set_name(gtk_widget_get_accessible(barra), (textoDoDia + ": " + textoDoVolume).c_str());
    gtk_box_pack_start(GTK_BOX(l), barra, TRUE, TRUE, 0);
    GtkWidget* v = rotulo(textoDoVolume);
    gtk_label_set_xalign(GTK_LABEL(v), 1);
    gtk_widget_set_size_request(v, 40, -1);
    gtk_box_pack_end(GTK_BOX(l), v, FALSE, FALSE, 0);
    gtk_box_pack_start(caixa, l, FALSE, FALSE, 0);
  }

  const json& dimensoes = campo(dados, "dimensoes");
  const std::pair<const char*, const char*> secoes[] = {
      {"agente", "Por agente"}, {"canal", "Por canal"}, {"etiquetas", "Por etiqueta"}};
  for (const auto& [chave, cabecalho] : secoes) {
    gtk_box_pack_start(caixa, divisor(), FALSE, FALSE, 0);
    gtk_box_pack_start(caixa, titulo(tx(cabecalho)), FALSE, FALSE, 0);
    for (const json* e : registros(campo(dimensoes, chave))) {
      const json& nome = campo(*e, "nome");
      const bool temNome = nome.is_string() && !base::aparar(nome.get_ref<const std::string&>()).empty();
      const std::string subtitulo = tx("Primeira resposta") + ": " + numero(campo(*e, "primeira_resposta_s"), true) +
                                    " · CSAT " + numero(campo(*e, "csat"));
      gtk_box_pack_start(
          caixa,
          linha(temNome ? nome.get<std::string>() : tx("Não identificado"), subtitulo, numero(campo(*e, "volume"))),
          FALSE, FALSE, 0);
    }
  }

  gtk_box_pack_start(caixa, divisor(), FALSE, FALSE, 0);
  gtk_box_pack_start(caixa, titulo(tx("Campanhas")), FALSE, FALSE, 0);
  const json& campanhas = campo(dados, "campanhas");
  const auto numeros = relatorio_atendimento::numerosDasCampanhas(campanhas);
  const auto lista = registros(campanhas);
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const json& c = *lista[i];
    gtk_box_pack_start(caixa,
                       linha(tx("Campanha") + " " + std::to_string(numeros[i]),
                             tx(relatorio_atendimento::estadoDaCampanha(campo(c, "estado"))),
                             numero(campo(c, "total"))),
                       FALSE, FALSE, 0);
  }
  gtk_widget_show_all(vista);
}

} // namespace relatorio_atendimento_detalhe

GtkWidget* RelatorioAtendimento(const json& dados, const std::string& idioma) {
  GtkWidget* vista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(vista, "relatorio-atendimento");
  g_object_set(vista, "margin", 12, nullptr);
  atk_object_set_name(gtk_widget_get_accessible(vista), textoAtendimento("Relatórios", idioma).c_str());
  relatorio_atendimento_detalhe::desenhar(vista, dados, idioma);
  return vista;
}

void mostrarRelatorioAtendimento(GtkWidget* vista, const json& dados, const std::string& idioma) {
  if (!GTK_IS_BOX(vista)) return;
  relatorio_atendimento_detalhe::desenhar(vista, dados, idioma);
}

} // namespace zerezi
