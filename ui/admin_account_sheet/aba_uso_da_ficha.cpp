// The "Uso" tab: token quotas, the external API's free quota, the credit
// balance, the last days' tokens and use per model and language.
#include <gtk/gtk.h>

#include <algorithm>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"

namespace zerezi::ficha_conta {

GtkWidget* abaUso(const json& conta) {
  const json tokens = mapa(conta, "tokens"), externo = mapa(conta, "externo"), uso = mapa(conta, "uso");
  auto de = [](const json& m, const char* k) { return m.value(k, json()); };
  const bool isento = marcado(externo, "isento");
  const std::int64_t usadas = contagem(externo, "chamadas"), limite = contagem(externo, "limite");
  const std::int64_t disponiveis = std::clamp<std::int64_t>(limite - usadas, 0, std::max<std::int64_t>(limite, 0));
  const std::string saldo = formatos::formatarDinheiro(contagem(mapa(conta, "creditos"), "saldo_centavos"));
  const auto renovacao = reiniciaEm(mapa(conta, "reinicia"));
  const std::string redefinicoes = numero(de(mapa(conta, "redefinicoes_uso"), "disponiveis"));

  std::vector<GtkWidget*> f;
  f.push_back(tituloDaAba(t("Consumo e atividade"), t("Tokens, respostas e motores usados pela conta.")));
  f.push_back(gradeMetricas("ficha-uso-tokens", {{"x-office-calendar-symbolic", numero(de(tokens, "hoje")), t("tokens hoje")},
                                                 {"go-down-symbolic", numero(de(tokens, "entrada")), t("entrada hoje")},
                                                 {"go-up-symbolic", numero(de(tokens, "saida")), t("saída hoje")},
                                                 {"x-office-calendar-symbolic", numero(de(tokens, "mes")),
                                                  t("tokens em 30 dias")}}));
  f.push_back(espaco(14));
  f.push_back(indicadorUso("ficha-cota-diaria", t("Cota diária"), contagem(tokens, "hoje"), contagem(tokens, "limite")));
  f.push_back(espaco(10));
  f.push_back(
      indicadorUso("ficha-cota-mensal", t("Cota mensal"), contagem(tokens, "mes"), contagem(tokens, "limite_mes")));
  f.push_back(espaco(18));
  f.push_back(tituloDaAba(t("API e disponibilidade"),
                          t("A API externa usa uma cota gratuita separada; depois dela, o uso adicional depende do "
                            "saldo em créditos.")));
  f.push_back(gradeMetricas(
      "ficha-uso-api",
      {{"network-server-symbolic", isento ? t("Sem limite") : numero(usadas), t("chamadas gratuitas usadas")},
       {"network-transmit-receive-symbolic", isento ? t("Sem limite") : numero(disponiveis),
        t("chamadas gratuitas disponíveis")},
       {"view-refresh-symbolic", isento ? "—" : numero(limite), t("limite gratuito por dia")},
       {"accessories-calculator-symbolic", saldo, t("saldo para uso adicional")}}));
  f.push_back(espaco(12));
  std::vector<GtkWidget*> linhas{linhaInfo(t("Redefinições disponíveis"), redefinicoes, false, "ficha-redefinicoes")};
  if (isento) {
    linhas.push_back(linhaInfo(t("Política de uso"), t("Uso administrativo sem limite"), false, "ficha-api-politica"));
  } else {
    linhas.push_back(linhaInfo(t("Uso gratuito hoje"), numero(usadas) + " / " + numero(limite), false, "ficha-api-hoje"));
    linhas.push_back(linhaInfo(t("Ainda disponível hoje"), numero(disponiveis), false, "ficha-api-disponivel"));
    linhas.push_back(linhaInfo(t("Renovação da cota diária"),
                               renovacao ? std::string(t("Reinicia")) + " " + *renovacao : std::string("—"), false,
                               "ficha-api-renovacao"));
    linhas.push_back(linhaInfo(t("Saldo para uso adicional"), saldo, false, "ficha-api-saldo"));
    linhas.push_back(linhaInfo(t("Depois da cota gratuita"), t("Continua por token enquanto houver créditos")));
  }
  f.push_back(secao("ficha-secao-api", t("API externa"), "dialog-password-symbolic", std::move(linhas)));

  if (auto serie = mapas(de(tokens, "serie")); !serie.empty()) {
    f.push_back(espaco(18));
    f.push_back(secao("ficha-secao-serie", t("Últimos 14 dias"), "x-office-spreadsheet-symbolic", {graficoTokens(serie)}));
  }
  f.push_back(espaco(18));
  f.push_back(gradeMetricas("ficha-uso-respostas", {{"x-office-calendar-symbolic", numero(de(uso, "dia")), t("respostas hoje")},
                                                    {"x-office-calendar-symbolic", numero(de(uso, "semana")), t("em 7 dias")},
                                                    {"x-office-calendar-symbolic", numero(de(uso, "mes")), t("em 30 dias")},
                                                    {"x-office-calendar-symbolic", numero(de(uso, "ano")), t("no ano")}}));
  auto barras = [&](const char* nome, const char* titulo, const char* icone, const std::vector<json>& lista,
                    const char* chave) {
    const std::int64_t max = maximo(lista, chave);
    std::vector<GtkWidget*> b;
    for (const json& e : lista) b.push_back(barraModelo(texto(e, "modelo", "—"), contagem(e, chave), max));
    f.push_back(secao(nome, titulo, icone, std::move(b)));
  };
  if (auto modelos = mapas(de(tokens, "modelos")); !modelos.empty()) {
    f.push_back(espaco(18));
    barras("ficha-secao-tokens-modelo", t("Tokens por modelo — 30 dias"), "application-x-firmware-symbolic", modelos,
           "total");
  }
  if (auto modelos = mapas(conta.is_object() ? conta.value("modelos", json()) : json()); !modelos.empty()) {
    f.push_back(espaco(12));
    barras("ficha-secao-respostas-modelo", t("Respostas por modelo — 30 dias"), "system-run-symbolic", modelos,
           "respostas");
  }
  if (auto linguagens = mapas(de(mapa(conta, "atividade"), "linguagens")); !linguagens.empty()) {
    std::vector<GtkWidget*> l;
    for (const json& e : linguagens) l.push_back(linhaInfo(texto(e, "linguagem", "—"), numero(e.value("arquivos", json()))));
    f.push_back(espaco(12));
    f.push_back(secao("ficha-secao-linguagens", t("Linguagens nos projetos recentes"), "applications-engineering-symbolic",
                      std::move(l)));
  }
  return rolagem("ficha-aba-uso", std::move(f));
}

} // namespace zerezi::ficha_conta
