// The summary tab: what is available, the window's totals, the limits with
// when they start again, the resets to redeem, the API card and the charts.
#include <gtk/gtk.h>

#include <algorithm>

#include "base/tarefa.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/uso/pagina_do_uso.hpp"
#include "ui/uso/pecas_do_uso.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::uso {

using nlohmann::json;

namespace {

const json& objeto(const json& uso, const char* chave) {
  static const json vazio = json::object();
  auto it = uso.find(chave);
  return it != uso.end() && it->is_object() ? *it : vazio;
}

bool verdade(const json& mapa, const char* chave) {
  auto it = mapa.find(chave);
  return it != mapa.end() && it->is_boolean() && it->get<bool>();
}

struct Disponibilidade {
  const char* icone;
  std::string valor;
  std::string rotulo;
  const char* nome;
};

GtkWidget* gradeDeDisponibilidade(const std::vector<Disponibilidade>& linhas) {
  std::vector<GtkWidget*> filhos;
  for (const auto& d : linhas) {
    GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(l, d.nome);
    GtkWidget* i = gtk_image_new_from_icon_name(d.icone, GTK_ICON_SIZE_BUTTON);
    estiloLocal(i, "color: @theme_selected_bg_color;");
    GtkWidget* r = gtk_label_new(d.rotulo.c_str());
    gtk_widget_set_name(r, "rotulo");
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    estiloLocal(r, "font-weight: 600;");
    GtkWidget* v = gtk_label_new(d.valor.c_str());
    gtk_widget_set_name(v, "valor");
    gtk_label_set_ellipsize(GTK_LABEL(v), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(v), 1);
    estiloLocal(v, "font-weight: bold;");
    gtk_box_pack_start(GTK_BOX(l), i, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(l), r, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(l), v, FALSE, FALSE, 0);
    filhos.push_back(l);
  }
  return caixaComDivisorias(filhos, "uso-disponibilidade");
}

GtkWidget* listaDeRedefinicoes(const std::shared_ptr<PaginaDoUso>& p, const std::vector<json>& disponiveis) {
  std::weak_ptr<PaginaDoUso> fraca = p;
  std::vector<GtkWidget*> filhos;
  for (const json& r : disponiveis) {
    const std::string id = texto(r, "id");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(linha, ("uso-redefinicao-" + id).c_str());
    GtkWidget* i = gtk_image_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_BUTTON);
    estiloLocal(i, "color: @theme_selected_bg_color;");
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* titulo = gtk_label_new(t("Redefinição completa"));
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    estiloLocal(titulo, "font-weight: 600;");
    const std::int64_t expira = n(r, "expira_em");
    const std::string quando =
        expira > 0 ? formatos::formatarDataEpoch(expira, {.incluirAno = true, .incluirHora = true}) : "—";
    gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), linhaApagada(std::string(t("Expira em")) + " " + quando, false, "uso-expira"),
                       FALSE, FALSE, 0);
    GtkWidget* botao = gtk_button_new();
    gtk_widget_set_name(botao, "uso-usar-redefinicao");
    gtk_style_context_add_class(gtk_widget_get_style_context(botao), "suggested-action");
    gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
    atk_object_set_name(gtk_widget_get_accessible(botao), t("Usar redefinição"));
    if (p->redimindo && *p->redimindo == id) {
      GtkWidget* s = gtk_spinner_new();
      gtk_spinner_start(GTK_SPINNER(s));
      gtk_container_add(GTK_CONTAINER(botao), s);
    } else {
      gtk_container_add(GTK_CONTAINER(botao), gtk_label_new(t("Usar redefinição")));
    }
    gtk_widget_set_sensitive(botao, !p->redimindo);
    gtk::aoClicar(botao, [fraca, r] {
      if (auto p = fraca.lock()) base::disparar(usarRedefinicao(p, r), "usar a redefinição do uso");
    });
    gtk_box_pack_start(GTK_BOX(linha), i, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(linha), botao, FALSE, FALSE, 0);
    filhos.push_back(linha);
  }
  return caixaComDivisorias(filhos, "uso-redefinicoes");
}

std::int64_t soma(const std::vector<json>& serie, const char* membro) {
  std::int64_t s = 0;
  for (const json& d : serie) s += n(d, membro);
  return s;
}

} // namespace

GtkWidget* abaResumo(const std::shared_ptr<PaginaDoUso>& p, const json& uso, int margem) {
  std::vector<GtkWidget*> f;
  const bool ilimitado = verdade(uso, "ilimitado");
  const json& externo = objeto(uso, "externo");
  const bool isento = verdade(externo, "isento");
  const std::int64_t chamadas = n(externo, "chamadas"), porDia = n(externo, "limite");
  const std::int64_t livres = std::clamp<std::int64_t>(porDia - chamadas, 0, std::max<std::int64_t>(porDia, 0));
  const std::int64_t saldo = n(objeto(uso, "creditos"), "saldo_centavos");
  const json& reinicia = objeto(uso, "reinicia");
  const std::string reiniciaDia = reiniciaEm(reinicia, "dia_em").value_or("");
  const std::string reiniciaMes = reiniciaEm(reinicia, "mes_em").value_or("");
  const std::string dinheiro = formatos::formatarDinheiro(saldo);

  if (const std::string aviso = texto(uso, "aviso"); !aviso.empty())
    f.push_back(faixa("dialog-information-symbolic", "@theme_selected_bg_color", aviso, "uso-aviso"));

  f.push_back(rotuloDeSecao(t("PLANO E DISPONIBILIDADE")));
  f.push_back(gradeDeDisponibilidade(
      {{"auth-smartcard-symbolic", dinheiro, t("Créditos disponíveis"), "uso-creditos"},
       isento ? Disponibilidade{"network-server-symbolic", t("Sem limite"), t("API externa"), "uso-api"}
              : Disponibilidade{"network-server-symbolic", std::to_string(livres) + " / " + std::to_string(porDia),
                                t("chamadas gratuitas disponíveis"), "uso-api"}}));

  const auto serieTokens = p->recorte(lista(uso, "serie_tokens"));
  const auto serie = p->recorte(lista(uso, "serie"));
  const std::string janela = p->nomeDaJanela();
  f.push_back(parLado(caixa(abreviado(soma(serieTokens, "total")), std::string(t("tokens")) + " · " + janela,
                            "uso-tokens-da-janela"),
                      caixa(std::to_string(soma(serie, "respostas")), std::string(t("respostas")) + " · " + janela,
                            "uso-respostas-da-janela")));
  if (static_cast<int>(serieTokens.size()) < p->diasDaJanela())
    f.push_back(linhaApagada(std::string(t("O detalhe por dia existe para os últimos")) + " " +
                                 std::to_string(serieTokens.size()) + " " +
                                 t("dias; os totais do mês vêm inteiros do servidor."),
                             true, "uso-nota-dos-dias"));

  f.push_back(rotuloDeSecao(t("SEUS LIMITES")));
  const json& hoje = objeto(uso, "hoje");
  const json& mes = objeto(uso, "mes_tokens");
  f.push_back(medidor({.rotulo = t("Hoje"),
                       .usado = n(hoje, "tokens"),
                       .teto = ilimitado ? 0 : n(hoje, "limite_tokens"),
                       .unidade = t("tokens"),
                       .detalhe = abreviado(n(hoje, "tokens_entrada")) + " " + t("entrada") + " · " +
                                  abreviado(n(hoje, "tokens_saida")) + " " + t("saída"),
                       .reinicia = reiniciaDia},
                      "uso-medidor-hoje"));
  f.push_back(medidor({.rotulo = t("Nesta semana"), .usado = n(objeto(uso, "semana"), "tokens"), .unidade = t("tokens")},
                      "uso-medidor-semana"));
  f.push_back(medidor({.rotulo = t("Neste mês"),
                       .usado = n(mes, "tokens"),
                       .teto = ilimitado ? 0 : n(mes, "limite_tokens"),
                       .unidade = t("tokens"),
                       .reinicia = reiniciaMes},
                      "uso-medidor-mes"));

  std::vector<json> disponiveis;
  for (const json& r : lista(objeto(uso, "redefinicoes_uso"), "data"))
    if (texto(r, "estado") == "disponivel") disponiveis.push_back(r);
  if (!disponiveis.empty()) {
    f.push_back(rotuloDeSecao(t("REDEFINIÇÕES DO LIMITE DE USO")));
    f.push_back(listaDeRedefinicoes(p, disponiveis));
  }

  if (!externo.empty()) {
    f.push_back(rotuloDeSecao(t("USO DA API")));
    if (isento) {
      f.push_back(faixa("security-high-symbolic", "@theme_selected_bg_color",
                        t("Uso administrativo sem limite para a API externa."), "uso-api-isenta"));
    } else {
      GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
      gtk_widget_set_name(cartao, "uso-cartao-api");
      estiloLocal(cartao, "border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 12px; padding: 12px;");
      gtk_box_pack_start(GTK_BOX(cartao),
                         linhaApagada(t("O plano cobre o uso dentro do Zerezi. Na API externa, você usa primeiro as "
                                        "chamadas gratuitas do dia; depois, continua por token se tiver créditos.")),
                         FALSE, FALSE, 0);
      GtkWidget* m = medidor({.rotulo = t("Chamadas gratuitas hoje"),
                              .usado = chamadas,
                              .teto = porDia,
                              .unidade = t("chamadas"),
                              .detalhe = std::to_string(livres) + " " + t("chamadas gratuitas disponíveis") + " · " +
                                         t("Saldo para uso adicional") + ": " + dinheiro,
                              .reinicia = reiniciaDia},
                             "uso-medidor-api");
      estiloLocal(m, "border: none; padding: 0;");
      gtk_box_pack_start(GTK_BOX(cartao), m, FALSE, FALSE, 0);
      f.push_back(cartao);
    }
  }

  f.push_back(rotuloDeSecao(t("TOKENS POR DIA")));
  f.push_back(barras(serieTokens, "total", "uso-barras-tokens"));
  f.push_back(rotuloDeSecao(t("RESPOSTAS POR DIA")));
  f.push_back(barras(serie, "respostas", "uso-barras-respostas"));
  f.push_back(rotuloDeSecao(t("NO TOTAL")));
  auto ouZero = [&](const char* chave) {
    const std::string s = texto(uso, chave);
    return s.empty() ? std::string("0") : s;
  };
  f.push_back(parLado(caixa(ouZero("mes"), t("nos 30 dias"), "uso-total-30"),
                      caixa(ouZero("total"), t("desde o começo"), "uso-total")));
  return rolagem(f, "uso-aba-resumo", margem);
}

} // namespace zerezi::uso
