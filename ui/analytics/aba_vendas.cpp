// The sales tab: funnel, revenue by channel, current plan holders, the
// period's purchases and their CSV.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/formatos/arquivo_csv.hpp"
#include "ui/analytics/pecas_das_abas.hpp"
#include "ui/arquivos_da_midia/arquivo_para_salvar.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::analytics {

namespace f = analytics_formatos;
using nlohmann::json;

std::vector<json> comprasMostradas(const json& r, bool somenteReais) {
  std::vector<json> todas = f::listaDe(valorEm(r, "compras"));
  if (!somenteReais) return todas;
  std::vector<json> reais;
  for (auto& c : todas)
    if (textoEm(c, "classe") == "real") reais.push_back(std::move(c));
  return reais;
}

std::string nomeDoCsvDasVendas(const json& r) {
  const json& periodo = valorEm(r, "periodo");
  const std::string de = textoEm(periodo, "de"), ate = textoEm(periodo, "ate");
  if (!arquivo_csv::diaValido(de) || !arquivo_csv::diaValido(ate)) return "zerezi-vendas.csv";
  return "zerezi-vendas-" + de + "-" + ate + ".csv";
}

std::vector<Kpi> kpisDasVendas(const json& resposta) {
  const json r = f::mapa(resposta);
  const json receita = f::mapa(valorEm(r, "receita_centavos"));
  const json funil = f::mapa(valorEm(r, "funil"));
  const json renovacao = f::mapa(valorEm(r, "renovacao"));
  std::vector<Kpi> k;
  k.push_back({.rotulo = "Receita",
               .valor = f::reais(valorEm(receita, "valor")),
               .comparacao = receita,
               .detalhe = t("só compras reais, valor bruto")});
  k.push_back({.rotulo = "Contas novas", .valor = f::inteiro(valorEm(funil, "contas_novas"))});
  k.push_back({.rotulo = "Usaram o Zerezi", .valor = f::inteiro(valorEm(funil, "usaram"))});
  k.push_back({.rotulo = "Pagaram", .valor = f::inteiro(valorEm(funil, "pagaram"))});
  k.push_back({.rotulo = "Assinaturas reais ativas", .valor = f::inteiro(valorEm(renovacao, "ativas_reais"))});
  k.push_back(
      {.rotulo = "Venceram sem renovar", .valor = f::inteiro(valorEm(renovacao, "expiraram")), .subirEhBom = false});
  return k;
}

std::vector<ColunaTabela> colunasDasCompras(const ContextoDaAba& c) {
  auto porTexto = [](const char* chave) {
    return [chave](const json& l) -> ChaveDeOrdem { return textoEm(l, chave); };
  };
  const bool nomes = c.nomes();
  return {
      {"Data", porTexto("dia"), [](const json& l) { return texto(f::diaCurto(textoEm(l, "dia"))); }},
      {"Quem", porTexto("nome"),
       [nomes](const json& l) {
         return nomes ? duasLinhas(textoEm(l, "nome"), textoEm(l, "email")) : texto(t("oculto"));
       }},
      {"Produto", porTexto("produto"), [](const json& l) { return texto(textoEm(l, "produto")); }},
      {"Canal", porTexto("canal"), [](const json& l) { return texto(f::rotuloCanal(textoEm(l, "canal"))); }},
      {"Valor", [](const json& l) -> ChaveDeOrdem { return f::numero(valorEm(l, "valor_centavos")); },
       [](const json& l) { return texto(f::reais(valorEm(l, "valor_centavos"))); }, true},
      {"Classe", porTexto("classe"), [](const json& l) { return seloClasse(textoEm(l, "classe")); }},
      {"Status", porTexto("status"), [](const json& l) { return texto(f::rotuloStatus(textoEm(l, "status"))); }},
  };
}

namespace vendas_detalhe {

struct Exportacao {
  AppState* estado = nullptr;
  GtkWidget* pagina = nullptr;
  std::function<bool()> aberta;
  bool ainda() const { return !aberta || aberta(); }
};

base::Tarefa<void> exportar(Exportacao e, std::vector<json> compras, std::string nome) {
  try {
    // The labels are read in the interface language here; only the writing
    // goes to a worker. The file waits in a folder of its own, readable by
    // this user only, and goes when the save dialog is done with it.
    auto escrita = base::emTrabalhador([csv = f::csvDasVendas(compras), nome]() {
      return std::make_shared<ArquivoParaSalvar>("zerezi-vendas", nome, csv);
    });
    std::shared_ptr<ArquivoParaSalvar> arquivo = co_await std::move(escrita);
    if (!e.ainda() || !e.estado) co_return;
    auto salvar = baixarArquivo(*e.estado, e.pagina, arquivo->caminho(), "text/csv", nome);
    co_await std::move(salvar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& erro) {
    if (e.ainda() && e.pagina) avisarNoTopo(e.pagina, {.texto = base::semPrefixoDeExcecao(erro.what())});
  }
}

// A choice chip of the purchase filter; choosing the chosen one changes nothing.
GtkWidget* chip(GtkWidget* grupo, const char* nome, const std::string& rotulo, bool escolhido,
                std::function<void()> aoEscolher) {
  GtkWidget* b = grupo ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(grupo), rotulo.c_str())
                       : gtk_radio_button_new_with_label(nullptr, rotulo.c_str());
  gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
  gtk_widget_set_name(b, nome);
  atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), escolhido);
  auto* dado = new std::function<void()>(std::move(aoEscolher));
  g_signal_connect_data(
      b, "toggled", G_CALLBACK(+[](GtkToggleButton* botao, gpointer p) {
        if (gtk_toggle_button_get_active(botao)) (*static_cast<std::function<void()>*>(p))();
      }),
      dado, +[](gpointer p, GClosure*) { delete static_cast<std::function<void()>*>(p); }, GConnectFlags(0));
  return b;
}

GtkWidget* linhaDoPlano(const json& titular, std::size_t i, const ContextoDaAba& c) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, "vendas-plano-linha");
  std::vector<std::string> partes;
  if (c.nomes() && !textoEm(titular, "email").empty()) partes.push_back(textoEm(titular, "email"));
  partes.push_back(f::rotuloCanal(textoEm(titular, "canal")));
  if (!textoEm(titular, "motivo").empty()) partes.push_back(textoEm(titular, "motivo"));
  std::string subtitulo;
  for (const auto& p : partes) subtitulo += (subtitulo.empty() ? "" : " · ") + p;
  gtk_box_pack_start(GTK_BOX(linha), duasLinhas(c.quem(titular, i) + " · " + textoEm(titular, "plano_nome"), subtitulo),
                     TRUE, TRUE, 0);
  GtkWidget* selo = seloClasse(textoEm(titular, "classe"));
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), selo, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* quemTemPlano(const json& r, const ContextoDaAba& c) {
  const auto titulares = f::listaDe(valorEm(r, "assinaturas"));
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(lista, "vendas-planos");
  if (titulares.empty()) gtk_box_pack_start(GTK_BOX(lista), texto(t("Ninguém com plano agora.")), FALSE, FALSE, 0);
  for (std::size_t i = 0; i < titulares.size(); ++i)
    gtk_box_pack_start(GTK_BOX(lista), linhaDoPlano(titulares[i], i, c), FALSE, FALSE, 0);
  return painel(lista);
}

GtkWidget* controlesDasCompras(const json& r, ContextoDaAba& c) {
  const auto todas = f::listaDe(valorEm(r, "compras"));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  auto escolher = [&c](bool somenteReais) {
    return [ctx = &c, somenteReais] {
      if (ctx->somenteReais == somenteReais) return;
      ctx->somenteReais = somenteReais;
      if (!ctx->redesenhar) return;
      // The redraw replaces this chip: it waits until the chip's signal is over.
      g_idle_add_full(
          G_PRIORITY_HIGH_IDLE,
          +[](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
          },
          new std::function<void()>(ctx->redesenhar),
          +[](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    };
  };
  GtkWidget* reais = chip(nullptr, "vendas-so-reais", t("Só reais"), c.somenteReais, escolher(true));
  GtkWidget* todasChip =
      chip(reais, "vendas-todas", std::string(t("Todas")) + " (" + std::to_string(todas.size()) + ")", !c.somenteReais,
           escolher(false));
  gtk_box_pack_start(GTK_BOX(linha), reais, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), todasChip, FALSE, FALSE, 0);

  const std::string rotulo = t("Exportar CSV");
  GtkWidget* csv = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(csv, "vendas-csv");
  gtk_button_set_image(GTK_BUTTON(csv), gtk_image_new_from_icon_name("document-save-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(csv), TRUE);
  gtk_button_set_relief(GTK_BUTTON(csv), GTK_RELIEF_NONE);
  atk_object_set_name(gtk_widget_get_accessible(csv), rotulo.c_str());
  gtk_widget_set_sensitive(csv, !todas.empty());
  struct Pedido {
    Exportacao e;
    std::vector<json> compras;
    std::string nome;
  };
  auto* pedido = new Pedido{{c.estado, c.pagina, c.aberta}, comprasMostradas(r, c.somenteReais), nomeDoCsvDasVendas(r)};
  g_signal_connect_data(
      csv, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
        const auto& d = *static_cast<Pedido*>(p);
        base::disparar(exportar(d.e, d.compras, d.nome), "exportar as vendas");
      }),
      pedido, +[](gpointer p, GClosure*) { delete static_cast<Pedido*>(p); }, GConnectFlags(0));
  gtk_box_pack_end(GTK_BOX(linha), csv, FALSE, FALSE, 0);
  return linha;
}

Elementos compras(const json& r, ContextoDaAba& c) {
  Elementos e{controlesDasCompras(r, c)};
  e.push_back(TabelaOrdenavel(colunasDasCompras(c), comprasMostradas(r, c.somenteReais), "tabela-compras",
                              t("Nenhuma compra neste período."), c.tabela("tabela-compras")));
  const json& obs = valorEm(r, "observacoes");
  if (obs.is_array()) {
    for (const auto& o : obs) {
      GtkWidget* l = textoPequeno("• " + t(textoDe(o)), "vendas-observacao");
      gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
      gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
      e.push_back(l);
    }
  }
  return e;
}

} // namespace vendas_detalhe

Elementos abaVendas(const json& resposta, ContextoDaAba& c) {
  using namespace vendas_detalhe;
  const json r = f::mapa(resposta);
  const json funil = f::mapa(valorEm(r, "funil"));
  std::vector<ItemRanking> etapas{
      {t("Contas novas"), f::numero(valorEm(funil, "contas_novas"))},
      {t("Usaram o Zerezi"), f::numero(valorEm(funil, "usaram"))},
      {t("Pagaram"), f::numero(valorEm(funil, "pagaram"))},
  };
  std::vector<ItemRanking> canais;
  for (const auto& l : f::listaDe(valorEm(r, "por_canal"))) {
    const json centavos = valorEm(l, "centavos");
    if (f::numero(centavos) > 0)
      canais.push_back({f::rotuloCanal(textoEm(l, "canal")), f::numero(centavos), {}, f::reais(centavos)});
  }
  return {
      GradeKpi(kpisDasVendas(r)),
      secao(t("Funil e canais"), {duas({bloco(t("Funil: conta nova → usou → pagou"), BarrasRanking(std::move(etapas)),
                                              t("contas reais criadas no período")),
                                        bloco(t("Receita por canal"), BarrasRanking(std::move(canais)))})}),
      secao(t("Quem tem plano agora"), {quemTemPlano(r, c)}),
      secao(t("Compras"), compras(r, c)),
  };
}

} // namespace zerezi::analytics
