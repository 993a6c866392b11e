// The models tab: rankings by tokens and by answers, and the automatic
// senders apart from them.
#include <gtk/gtk.h>

#include "llm/entorno/marca_provedor.hpp"
#include "textos/idioma.hpp"
#include "ui/uso/pagina_do_uso.hpp"
#include "ui/uso/pecas_do_uso.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::uso {

using nlohmann::json;

namespace {

const json& periodoDe(const json& uso) {
  static const json nada;
  auto it = uso.find("periodo");
  return it != uso.end() ? *it : nada;
}

GtkWidget* linhaDoRanking(int posicao, const json& linha, const std::string& valor, const std::string& detalhe,
                          double fracao) {
  const std::string nome = uso_modelos::nomeDoModeloDeUso(linha);
  const std::string provedor = uso_modelos::provedorDoModeloDeUso(linha);
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(l, "uso-ranking-linha");
  GtkWidget* pos = gtk_label_new(std::to_string(posicao).c_str());
  gtk_widget_set_size_request(pos, 22, -1);
  estiloLocal(pos, "font-weight: bold; color: alpha(@theme_fg_color, 0.6);");
  gtk_box_pack_start(GTK_BOX(l), pos, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), marcaDoModeloVista(nome, texto(linha, "icone"), 34), FALSE, FALSE, 0);
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* n = gtk_label_new(nome.c_str());
  gtk_widget_set_name(n, "uso-ranking-nome");
  gtk_label_set_xalign(GTK_LABEL(n), 0);
  gtk_label_set_ellipsize(GTK_LABEL(n), PANGO_ELLIPSIZE_END);
  estiloLocal(n, "font-weight: 600;");
  GtkWidget* v = gtk_label_new(valor.c_str());
  gtk_widget_set_name(v, "uso-ranking-valor");
  estiloLocal(v, "font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(topo), n, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(topo), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), barraFina(fracao, "#2563EB", 5), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col),
                     linhaApagada(provedor.empty() ? detalhe : provedor + " · " + detalhe, true, "uso-ranking-detalhe"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), col, TRUE, TRUE, 0);
  return l;
}

double fracaoDe(std::int64_t parte, std::int64_t todo) {
  return todo == 0 ? 0.0 : static_cast<double>(parte) / static_cast<double>(todo);
}

GtkWidget* titulo(const char* fonte, const json& periodo, const char* nome) {
  return rotuloDeSecao(uso_modelos::tituloComPeriodo(fonte, periodo), nome);
}

} // namespace

GtkWidget* abaModelos(const json& uso, int margem) {
  std::vector<GtkWidget*> f;
  const json& periodo = periodoDe(uso);

  f.push_back(titulo("RANKING POR TOKEN", periodo, "uso-titulo-tokens"));
  const auto porToken = lista(uso, "modelos_tokens");
  if (porToken.empty()) f.push_back(linhaApagada(t("Nada ainda."), false, "uso-ranking-tokens-vazio"));
  std::int64_t somaTotal = 0;
  for (const json& l : porToken) somaTotal += n(l, "total");
  int pos = 0;
  for (const json& l : porToken) {
    std::string detalhe = abreviado(n(l, "entrada")) + " " + t("entrada") + " · " + abreviado(n(l, "saida")) + " " +
                          t("saída");
    if (const auto c = n(l, "chamadas"); c >= 1) detalhe += " · " + std::to_string(c) + " " + t("chamadas");
    f.push_back(linhaDoRanking(++pos, l, abreviado(n(l, "total")), detalhe, fracaoDe(n(l, "total"), somaTotal)));
  }

  f.push_back(titulo("RANKING POR RESPOSTA", periodo, "uso-titulo-respostas"));
  const auto porResposta = lista(uso, "modelos");
  if (porResposta.empty()) f.push_back(linhaApagada(t("Nada ainda."), false, "uso-ranking-respostas-vazio"));
  std::int64_t somaRespostas = 0;
  for (const json& l : porResposta) somaRespostas += n(l, "respostas");
  pos = 0;
  for (const json& l : porResposta)
    f.push_back(linhaDoRanking(++pos, l, std::to_string(n(l, "respostas")), t("respostas"),
                               fracaoDe(n(l, "respostas"), somaRespostas)));

  const auto automacoes = lista(uso, "automacoes");
  if (!automacoes.empty()) {
    f.push_back(titulo("AUTOMAÇÕES E AVISOS DO SISTEMA", periodo, "uso-titulo-automacoes"));
    f.push_back(linhaApagada(
        t("Avisos de agentes e atendimento automático. Não entram no ranking das suas conversas."), true));
    std::int64_t soma = 0;
    for (const json& l : automacoes) soma += n(l, "respostas");
    pos = 0;
    for (const json& l : automacoes) {
      const std::string tipo =
          texto(l, "tipo") == "atendimento" ? t("atendimento automático") : t("avisos do sistema");
      f.push_back(linhaDoRanking(++pos, l, std::to_string(n(l, "respostas")), tipo + " · " + t("respostas"),
                                 fracaoDe(n(l, "respostas"), soma)));
    }
  }
  return rolagem(f, "uso-aba-modelos", margem);
}

} // namespace zerezi::uso
