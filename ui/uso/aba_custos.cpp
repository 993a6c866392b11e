// The costs tab: what the consumption is worth at list price, what was
// charged, how it is paid, the averages and one line per model.
#include <gtk/gtk.h>

#include <algorithm>

#include "base/numeros.hpp"
#include "llm/entorno/marca_provedor.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/uso/pagina_do_uso.hpp"
#include "ui/uso/pecas_do_uso.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::uso {

using nlohmann::json;

namespace {

constexpr const char* kVermelho = "#B3261E";
constexpr const char* kApagado = "alpha(@theme_fg_color, 0.6)";

GtkWidget* caixaDeDinheiro(const std::string& dinheiro, const std::string& rotulo, const std::string& cor,
                           double fundo, const char* nome) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(b, nome);
  const std::string base = cor == kVermelho ? std::string(kVermelho) : std::string("@theme_fg_color");
  estiloLocal(b, "background-color: alpha(" + base + ", " + base::decimalFixo(fundo, 6) +
                     "); border-radius: 12px; padding: 14px;");
  GtkWidget* v = gtk_label_new(dinheiro.c_str());
  gtk_widget_set_name(v, "valor");
  estiloLocal(v, "font-size: 20pt; font-weight: bold; color: " + cor + ";");
  GtkWidget* r = gtk_label_new(rotulo.c_str());
  gtk_widget_set_name(r, "rotulo");
  gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  estiloLocal(r, "font-size: smaller; color: alpha(@theme_fg_color, 0.6);");
  gtk_box_pack_start(GTK_BOX(b), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(b), r, FALSE, FALSE, 0);
  return b;
}

GtkWidget* linhaDeCusto(const json& linha) {
  const std::string nome = uso_modelos::nomeDoModeloDeUso(linha);
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(l, "uso-custo-linha");
  gtk_box_pack_start(GTK_BOX(l), marcaDoModeloVista(nome, texto(linha, "icone"), 30), FALSE, FALSE, 0);
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* rn = gtk_label_new(nome.c_str());
  gtk_widget_set_name(rn, "uso-custo-nome");
  gtk_label_set_xalign(GTK_LABEL(rn), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rn), PANGO_ELLIPSIZE_END);
  estiloLocal(rn, "font-weight: 600;");
  gtk_box_pack_start(GTK_BOX(col), rn, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), linhaApagada(abreviado(n(linha, "total")) + " tokens", true, "uso-custo-tokens"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), col, TRUE, TRUE, 0);
  const bool cobrado = n(linha, "cobrado_centavos") > 0;
  GtkWidget* pilula = gtk_label_new(formatos::formatarDinheiro(n(linha, "custo_centavos")).c_str());
  gtk_widget_set_name(pilula, cobrado ? "uso-custo-cobrado" : "uso-custo-valor");
  gtk_widget_set_valign(pilula, GTK_ALIGN_CENTER);
  estiloLocal(pilula, cobrado ? std::string("color: ") + kVermelho + "; background-color: alpha(" + kVermelho +
                                    ", 0.12); border-radius: 999px; padding: 2px 10px;"
                              : std::string("color: ") + kApagado +
                                    "; background-color: alpha(@theme_fg_color, 0.08); border-radius: 999px; "
                                    "padding: 2px 10px;");
  gtk_box_pack_end(GTK_BOX(l), pilula, FALSE, FALSE, 0);
  return l;
}

} // namespace

GtkWidget* abaCustos(const json& uso, int margem) {
  std::vector<GtkWidget*> f;
  const auto linhas = lista(uso, "modelos_tokens");
  static const json nada;
  const json& periodo = uso.contains("periodo") ? uso["periodo"] : nada;
  const std::string rotuloDoPeriodo = uso_modelos::rotuloDoPeriodoDeUso(periodo);
  std::int64_t dias = 30;
  if (periodo.is_object()) dias = std::clamp<std::int64_t>(periodo.contains("dias") ? n(periodo, "dias") : 30, 1, 366);
  const json cobranca = uso.contains("cobranca") && uso["cobranca"].is_object() ? uso["cobranca"] : json::object();
  std::string modo = texto(cobranca, "modo");
  if (modo.empty()) modo = "plano";

  std::int64_t valor = 0, cobrado = 0;
  for (const json& l : linhas) {
    valor += n(l, "custo_centavos");
    cobrado += n(l, "cobrado_centavos");
  }
  const bool foiCobrado = cobrado >= 1;
  const std::string corDaFaixa = foiCobrado ? kVermelho : kApagado;
  if (modo == "admin")
    f.push_back(faixa("security-high-symbolic", corDaFaixa, t("Conta da casa: este consumo não é cobrado."),
                      "uso-cobranca"));
  else if (modo == "credito")
    f.push_back(faixa("auth-smartcard-symbolic", corDaFaixa, t("Parte deste consumo saiu do seu saldo em créditos."),
                      "uso-cobranca"));
  else
    f.push_back(faixa("starred-symbolic", corDaFaixa,
                      t("O seu plano está cobrindo este consumo — nada foi cobrado."), "uso-cobranca"));

  f.push_back(parLado(
      caixaDeDinheiro(formatos::formatarDinheiro(valor), std::string(t("valor do consumo")) + " · " + rotuloDoPeriodo,
                      kApagado, 0.10, "uso-valor-do-consumo"),
      caixaDeDinheiro(formatos::formatarDinheiro(cobrado),
                      std::string(t("cobrado de você")) + " · " + rotuloDoPeriodo, foiCobrado ? kVermelho : kApagado,
                      0.10, "uso-cobrado")));
  f.push_back(linhaApagada(t("O primeiro é quanto este consumo vale pela tabela; o segundo é o que realmente saiu "
                             "do seu saldo. Dentro do plano, o segundo é zero."),
                           true));
  const std::int64_t porModelo = linhas.empty() ? 0 : valor / static_cast<std::int64_t>(linhas.size());
  f.push_back(parLado(caixa(formatos::formatarDinheiro(valor / dias), t("média por dia"), "uso-media-dia"),
                      caixa(formatos::formatarDinheiro(porModelo), t("média por modelo"), "uso-media-modelo")));
  f.push_back(rotuloDeSecao(uso_modelos::tituloComPeriodo("POR MODELO", periodo), "uso-titulo-por-modelo"));
  if (linhas.empty()) f.push_back(linhaApagada(t("Nada ainda."), false, "uso-custos-vazio"));
  for (const json& l : linhas) f.push_back(linhaDeCusto(l));
  return rolagem(f, "uso-aba-custos", margem);
}

} // namespace zerezi::uso
