// The "Ações" tab: every change staff may make, as cards in titled sections,
// apart from the data so that nothing changes by a stray click.
#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::ficha_conta {

namespace {

std::string janelaDoCoder(const json& uso, const char* k) {
  if (!uso.contains(k) || !uso[k].is_object()) return {};
  const json& j = uso[k];
  return texto(j, "usado", "0") + "/" + texto(j, "teto", "0");
}

GtkWidget* fichaCoder(const json& conta, const Operacoes& op) {
  const json c = mapa(conta, "brenlo_coder");
  const json uso = mapa(c, "uso");
  if (marcado(c, "liberado")) {
    std::string descricao = t("Motor forte para programar, da conta da casa.");
    if (!uso.empty())
      descricao += std::string(" · ") + t("usou") + " " + janelaDoCoder(uso, "hora") + " " + t("nesta hora") + ", " +
                   janelaDoCoder(uso, "dia") + " " + t("hoje") + ", " + janelaDoCoder(uso, "semana") + " " +
                   t("na semana");
    return acaoFicha("ficha-acao-coder", "weather-storm-symbolic", t("Brenlo Coder liberado"), descricao,
                     op.alternarCoder);
  }
  return acaoFicha("ficha-acao-coder", "weather-storm-symbolic", t("Liberar Brenlo Coder"),
                   t("Dá a esta conta um motor forte para programar, com limite por hora, dia e semana. Não dá acesso "
                     "a nada do ecossistema."),
                   op.alternarCoder);
}

GtkWidget* secaoEcossistema(const json& conta, const Operacoes& op) {
  const json e = mapa(conta, "rotulos_ecossistema");
  const auto rotulos = mapas(e.value("rotulos", json())), vinculos = mapas(e.value("vinculos", json()));
  std::vector<GtkWidget*> filhos;
  const std::pair<const char*, const char*> fixos[] = {{"pralico_produtor", t("Pralico Produtor")},
                                                       {"tamsel_cliente", t("Tamsel Cliente")}};
  for (const auto& [chave, nome] : fixos) {
    json entrada = json::object();
    for (const json& r : rotulos)
      if (texto(r, "rotulo") == chave) {
        entrada = r;
        break;
      }
    const std::string estado = texto(entrada, "estado");
    const bool ativo = estado == "ativo";
    std::string titulo = ativo ? t("Retirar o selo {n}") : t("Marcar como {n}");
    titulo.replace(titulo.find("{n}"), 3, nome);
    std::string descricao;
    if (!estado.empty()) {
      const std::string por = texto(entrada, "atribuido_por");
      descricao = std::string(t("Estado")) + ": " + estadoRotulo(estado) + " · " + t("atribuído por") + " " +
                  por.substr(0, por.find(':'));
    } else {
      descricao = t("A origem é conferida no servidor antes de marcar.");
    }
    const std::string acao = ativo ? "rotulo_eco_retirar" : "rotulo_eco_atribuir";
    auto f = op.rotuloEcossistema;
    filhos.push_back(acaoFicha((std::string("ficha-acao-eco-") + chave).c_str(),
                               ativo ? "emblem-ok-symbolic" : "list-add-symbolic", titulo, descricao,
                               [f, acao, chave = std::string(chave)] { f(acao, chave); }, ativo));
  }
  int k = 0;
  for (const json& v : vinculos) {
    GtkWidget* l = gtk_label_new((std::string(t("Conta vinculada ao cliente")) + " " + texto(v, "cliente") + " · " +
                                  estadoRotulo(texto(v, "estado")))
                                     .c_str());
    gtk_widget_set_name(l, ("ficha-vinculo-" + std::to_string(k++)).c_str());
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_widget_set_margin_start(l, 14);
    gtk_widget_set_margin_end(l, 14);
    gtk_widget_set_margin_top(l, 8);
    gtk_widget_set_margin_bottom(l, 8);
    estiloLocal(l, "font-size: 12.5px; opacity: 0.7;");
    filhos.push_back(l);
  }
  return secao("ficha-secao-ecossistema", t("Ecossistema"), "emblem-ok-symbolic", std::move(filhos));
}

} // namespace

GtkWidget* abaAcoes(const json& conta, const Operacoes& op) {
  std::vector<GtkWidget*> f;
  f.push_back(tituloDaAba(t("Gerenciar conta"),
                          t("Ações administrativas ficam separadas dos dados para evitar cliques acidentais.")));
  f.push_back(secao(
      "ficha-secao-comunicacao", t("Plano e comunicação"), "system-users-symbolic",
      {acaoFicha("ficha-acao-redefinicoes", "view-refresh-symbolic", t("Presentear redefinições"),
                 t("A pessoa escolhe quando reiniciar os limites; plano, saldo e cobrança não mudam."),
                 op.presentearRedefinicoes),
       acaoFicha("ficha-acao-creditar", "accessories-calculator-symbolic", t("Adicionar créditos"),
                 t("Corrigir uma compra ou presentear saldo com registro."), op.creditar),
       fichaCoder(conta, op),
       acaoFicha("ficha-acao-aviso", "mail-send-symbolic", t("Mandar aviso"),
                 t("Enviar uma mensagem para a caixa da pessoa."), op.mandarAviso)}));
  const bool livre = marcado(mapa(conta, "uso_livre"), "ativo");
  const bool isenta = marcado(mapa(conta, "cobranca_isenta"), "ativa");
  f.push_back(espaco(12));
  f.push_back(secao("ficha-secao-cobranca", t("Uso e cobrança"), "folder-symbolic",
                    {acaoFicha("ficha-acao-uso-livre", livre ? "power-profile-performance-symbolic" : "view-refresh-symbolic",
                               livre ? t("Voltar aos limites do plano") : t("Liberar uso sem cota"),
                               t("Muda somente os limites; não altera plano nem cobrança."), op.alternarUsoLivre),
                     acaoFicha("ficha-acao-cobranca", isenta ? "emblem-documents-symbolic" : "emblem-default-symbolic",
                               isenta ? t("Voltar à cobrança normal") : t("Isentar cobrança do plano"),
                               t("Mantém o plano e seus limites; muda somente a cobrança."), op.alternarCobranca)}));
  f.push_back(espaco(12));
  f.push_back(secaoEcossistema(conta, op));
  std::vector<GtkWidget*> seguranca{
      acaoFicha("ficha-acao-senha", "dialog-password-symbolic", t("Trocar senha"),
                t("Definir uma senha temporária com confirmação."), op.trocarSenha),
      acaoFicha("ficha-acao-link", "mail-unread-symbolic", t("Mandar link de troca"),
                t("A pessoa redefine a própria senha pelo e-mail."), op.mandarLinkDeTroca)};
  if (administrador(conta))
    seguranca.push_back(acaoFicha("ficha-acao-rotulo", "avatar-default-symbolic",
                                  texto(conta, "rotulo") == "gerente" ? t("Mostrar como admin")
                                                                      : t("Mostrar como gerente"),
                                  t("Muda somente a identificação visual; as permissões continuam administrativas."),
                                  op.alternarRotulo));
  f.push_back(espaco(12));
  f.push_back(secao("ficha-secao-seguranca", t("Segurança e identificação"), "security-high-symbolic",
                    std::move(seguranca)));
  if (!administrador(conta)) {
    const bool suspensa_ = suspensa(conta);
    f.push_back(espaco(12));
    f.push_back(secao("ficha-secao-zona", t("Zona de acesso"), "dialog-warning-symbolic",
                      {suspensa_ ? acaoFicha("ficha-acao-suspensao", "changes-allow-symbolic", t("Reativar conta"),
                                             t("Devolver o acesso ao Zerezi."), op.alternarSuspensao)
                                 : acaoFicha("ficha-acao-suspensao", "action-unavailable-symbolic", t("Suspender conta"),
                                             t("Bloquear o acesso até uma reativação manual."), op.alternarSuspensao,
                                             true)},
                      !suspensa_));
  }
  return rolagem("ficha-aba-acoes", std::move(f));
}

} // namespace zerezi::ficha_conta
