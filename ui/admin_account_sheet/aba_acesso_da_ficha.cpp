// The "Plano e acesso" tab: subscription, usage policy, balance and linked accesses.
#include <gtk/gtk.h>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::ficha_conta {

GtkWidget* abaPlanoEAcesso(const json& conta) {
  const json assinatura = mapa(conta, "assinatura"), plano = mapa(conta, "plano"), livre = mapa(conta, "uso_livre");
  const json tokens = mapa(conta, "tokens"), externo = mapa(conta, "externo");
  const bool ativa = marcado(assinatura, "ativa");
  std::string categoria = texto(assinatura, "categoria");
  if (!assinatura.contains("categoria") || assinatura["categoria"].is_null()) categoria = texto(plano, "categoria");
  const bool interno = marcado(assinatura, "interno") || categoria == "interno";
  const bool cancelada = marcado(assinatura, "cancelada");
  const std::int64_t proximo = contagem(assinatura, "proximo_valor_centavos");
  const bool usoLivre = marcado(livre, "ativo");
  const bool isenta = marcado(mapa(conta, "cobranca_isenta"), "ativa");

  std::vector<GtkWidget*> f;
  f.push_back(tituloDaAba(t("Plano e acesso"), t("Assinatura, limites e formas de acesso vinculadas à conta.")));

  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14);
  gtk_widget_set_name(cartao, "ficha-plano");
  estiloLocal(cartao, std::string("border-radius: 16px; padding: 16px; background-color: alpha(") + kCorPrimaria +
                          ", 0.10);");
  GtkWidget* icone = gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_DIALOG);
  estiloLocal(icone, "color: @theme_selected_bg_color;");
  gtk_box_pack_start(GTK_BOX(cartao), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* nome = gtk_label_new(rotuloDoPlano(conta).c_str());
  gtk_widget_set_name(nome, "ficha-plano-nome");
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  estiloLocal(nome, "font-size: 19px; font-weight: 800;");
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  const char* estado = interno                ? t("Plano interno sem cobrança")
                       : usoLivre             ? t("Conta liberada sem limite de uso")
                       : ativa && cancelada   ? t("Ativa até o vencimento; renovação desligada")
                       : ativa                ? t("Assinatura ativa")
                                              : t("Sem assinatura ativa");
  GtkWidget* linha = gtk_label_new(estado);
  gtk_widget_set_name(linha, "ficha-plano-estado");
  gtk_label_set_xalign(GTK_LABEL(linha), 0);
  estiloLocal(linha, "font-size: 12.5px;");
  gtk_box_pack_start(GTK_BOX(textos), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), textos, TRUE, TRUE, 0);
  GtkWidget* selo = suspensa(conta) ? badge(t("Suspensa"), nullptr, Destaque::perigo)
                                    : badge(t("Ativa"), nullptr, Destaque::nenhum);
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(cartao), selo, FALSE, FALSE, 0);
  f.push_back(cartao);

  std::vector<GtkWidget*> a;
  a.push_back(linhaInfo(t("Estado"), ativa                              ? t("Ativa")
                                     : marcado(assinatura, "vencida") ? t("Vencida")
                                                                      : t("Sem assinatura"),
                        false, "ficha-assinatura-estado"));
  std::string contratado = "—";
  for (const std::string& s : {texto(assinatura, "plano_nome"), texto(assinatura, "plano"), texto(plano, "nome")})
    if (!s.empty()) {
      contratado = s;
      break;
    }
  a.push_back(linhaInfo(t("Plano contratado"), contratado, false, "ficha-plano-contratado"));
  if (!interno && contagem(assinatura, "expira_em") > 0)
    a.push_back(linhaInfo(t("Acesso até"), data(contagem(assinatura, "expira_em")), false, "ficha-acesso-ate"));
  a.push_back(linhaInfo(t("Renovação"), cancelada ? t("Desligada")
                                        : interno ? t("Não se aplica")
                                        : ativa   ? t("Disponível no vencimento")
                                                  : "—",
                        false, "ficha-renovacao"));
  if (proximo > 0)
    a.push_back(linhaInfo(t("Valor do próximo período"), formatos::formatarDinheiro(proximo), false, "ficha-proximo"));
  a.push_back(linhaInfo(t("Cobrança"), isenta    ? t("Isenta — o plano continua ativo")
                                       : interno ? t("Sem cobrança — plano interno")
                                                 : t("Normal para o plano"),
                        false, "ficha-cobranca"));
  f.push_back(espaco(14));
  f.push_back(secao("ficha-secao-assinatura", t("Assinatura"), "emblem-documents-symbolic", std::move(a)));

  auto limiteDe = [&](const char* k) {
    if (usoLivre) return std::string(t("Sem limite"));
    return contagem(tokens, k) != 0 ? numero(tokens.value(k, json())) : std::string(t("Sem limite"));
  };
  std::string politica = t("Segue os limites do plano");
  if (usoLivre) {
    const bool permanente = livre.contains("ate") && livre["ate"].is_number() && livre["ate"].get<double>() == 0;
    politica = permanente ? std::string(t("Uso livre permanente"))
                          : std::string(t("Uso livre até")) + " " + data(contagem(livre, "ate"));
  }
  f.push_back(espaco(12));
  f.push_back(secao(
      "ficha-secao-saldo", t("Uso e saldo"), "power-profile-performance-symbolic",
      {linhaInfo(t("Política de uso"), politica, false, "ficha-politica"),
       linhaInfo(t("Tokens por dia"), limiteDe("limite"), false, "ficha-tokens-dia"),
       linhaInfo(t("Tokens por mês"), limiteDe("limite_mes"), false, "ficha-tokens-mes"),
       linhaInfo(t("Uso externo hoje"),
                 numero(externo.value("chamadas", json())) + " / " + numero(externo.value("limite", json())), false,
                 "ficha-externo-hoje"),
       linhaInfo(t("Créditos disponíveis"), formatos::formatarDinheiro(contagem(mapa(conta, "creditos"), "saldo_centavos")),
                 false, "ficha-creditos")}));
  f.push_back(espaco(12));
  f.push_back(secao("ficha-secao-acessos", t("Acessos vinculados"), "network-workgroup-symbolic",
                    {linhaInfo("OpenWebUI / Zerezi Cloud", t("Vinculado pela conta")),
                     linhaInfo(t("API externa"), contagem(externo, "limite") < 1 ? t("Sem atividade registrada hoje")
                                                                                  : t("Contagem disponível"),
                               false, "ficha-api-externa")}));
  return rolagem("ficha-aba-acesso", std::move(f));
}

} // namespace zerezi::ficha_conta
