// The members tab's invitations: the two ways to invite, the pending list
// and what each pending invitation can do.
#include <gtk/gtk.h>

#include "base/texto.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/telas/aba_membros_privado.hpp"
#include "equipe/telas/membros_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::aba_membros {

using nlohmann::json;

namespace convites_da_equipe_detalhe {

struct AcaoDoConvite {
  const char* rotulo;
  const char* valor;
  const char* icone;
  bool perigo;
};

std::vector<AcaoDoConvite> acoesDoConvite(const json& convite) {
  std::vector<AcaoDoConvite> r;
  if (!conviteDeLink(convite)) r.push_back({"Reenviar", "reenviar", "mail-send-symbolic", false});
  r.push_back({"Copiar link", "copiar", "edit-copy-symbolic", false});
  r.push_back({"Cancelar convite", "cancelar", "window-close-symbolic", true});
  return r;
}

void rodarAcao(const std::weak_ptr<Estado>& fraco, const json& convite, const std::string& acao) {
  if (auto e = fraco.lock(); e && e->vivo()) base::disparar(fazerAcao(e, convite, acao), "convite da equipe");
}

base::Tarefa<void> menuDoConvite(std::shared_ptr<Estado> e, json convite, GtkWidget* controle,
                                 std::optional<largura::Ponto> ponto) {
  SecaoDoMenu<std::string> secao;
  const std::string id = campoDoMembro(convite, "id");
  for (const auto& a : acoesDoConvite(convite))
    secao.itens.push_back({.rotulo = t(a.rotulo),
                           .icone = a.icone,
                           .valor = a.valor,
                           .perigo = a.perigo,
                           .chave = "convite-menu-" + std::string(a.valor)});
  std::vector<SecaoDoMenu<std::string>> secoes;
  secoes.push_back(std::move(secao));
  std::optional<std::string> escolha;
  if (ponto) {
    auto menu = menuComSecoes<std::string>(e->raiz, *ponto, std::move(secoes));
    escolha = co_await std::move(menu);
  } else {
    auto menu = menuNoControle<std::string>(controle, std::move(secoes));
    escolha = co_await std::move(menu);
  }
  if (!escolha || !e->vivo()) co_return;
  auto f = fazerAcao(e, std::move(convite), *escolha);
  co_await std::move(f);
}

GtkWidget* avatarDoConvite(bool link) {
  GtkWidget* a = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(a, 44, 44);
  gtk_widget_set_valign(a, GTK_ALIGN_CENTER);
  estilizar(a, "box { border-radius: 22px; background-color: alpha(@theme_selected_bg_color, 0.14); }");
  GtkWidget* i = iconeColorido(link ? "insert-link-symbolic" : "mail-unread-symbolic", 20, "@theme_selected_bg_color");
  gtk_box_set_center_widget(GTK_BOX(a), i);
  return a;
}

// What follows the texts: one "Mais" menu on a narrow window, else a button
// per action.
GtkWidget* controlesDoConvite(const std::shared_ptr<Estado>& e, const json& convite) {
  const std::string id = campoDoMembro(convite, "id");
  std::weak_ptr<Estado> fraco = e;
  if (e->estreita) {
    GtkWidget* mais = gtk::botaoDeIcone("view-more-symbolic", ("convite-mais-" + id).c_str(), t("Mais"));
    gtk_widget_set_valign(mais, GTK_ALIGN_CENTER);
    gtk::aoClicar(mais, [fraco, convite, mais] {
      if (auto e = fraco.lock(); e && e->vivo())
        base::disparar(menuDoConvite(e, convite, mais, std::nullopt), "menu do convite");
    });
    return mais;
  }
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  for (const auto& a : acoesDoConvite(convite)) {
    GtkWidget* b = gtk::botaoDeIcone(a.icone, ("convite-" + std::string(a.valor) + "-" + id).c_str(), t(a.rotulo));
    if (auto* img = gtk_button_get_image(GTK_BUTTON(b))) gtk_image_set_pixel_size(GTK_IMAGE(img), 20);
    if (a.perigo) classeDaEquipe(b, "equipe-perigo");
    const std::string acao = a.valor;
    gtk::aoClicar(b, [fraco, convite, acao] { rodarAcao(fraco, convite, acao); });
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* linhaDoConvite(const std::shared_ptr<Estado>& e, const json& convite) {
  const std::string id = campoDoMembro(convite, "id");
  const bool link = conviteDeLink(convite);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_margin_top(linha, 8);
  gtk_widget_set_margin_bottom(linha, 8);
  gtk_box_pack_start(GTK_BOX(linha), avatarDoConvite(link), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  const std::string titulo = link ? std::string(t("Link de convite")) : campoDoMembro(convite, "email");
  GtkWidget* rotulo = rotuloEstilizado(titulo, "font-size: 14px; font-weight: 600;");
  gtk_widget_set_name(rotulo, "convite-titulo");
  gtk_box_pack_start(GTK_BOX(textos), rotulo, FALSE, FALSE, 0);
  GtkWidget* detalhes = rotuloMudo(detalhesDoConvite(convite), 2);
  gtk_widget_set_name(detalhes, "convite-detalhes");
  gtk_box_pack_start(GTK_BOX(textos), detalhes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), controlesDoConvite(e, convite), FALSE, FALSE, 0);

  std::weak_ptr<Estado> fraco = e;
  GtkWidget* caixa = largura::ComMenuDeContexto::criar(
      [fraco, convite](largura::Ponto p) {
        if (auto e = fraco.lock(); e && e->vivo())
          base::disparar(menuDoConvite(e, convite, nullptr, p), "menu do convite");
      },
      linha);
  gtk_widget_set_name(caixa, ("equipe-convite-pendente-" + id).c_str());
  atk_object_set_name(gtk_widget_get_accessible(caixa), titulo.c_str());
  return caixa;
}

// A group of choice chips: its label and one toggle per option, exactly
// one on; `escolher` runs with the option chosen.
GtkWidget* grupoDeChips(const std::string& rotulo, const std::string& prefixo,
                        const std::vector<std::pair<std::string, std::string>>& opcoes, const std::string& atual,
                        std::function<void(const std::string&)> escolher) {
  GtkWidget* grupo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* titulo = rotuloEstilizado(rotulo, "font-size: 13px; font-weight: 600;");
  gtk_box_pack_start(GTK_BOX(grupo), titulo, FALSE, FALSE, 0);
  std::vector<GtkWidget*> chips;
  GSList* radio = nullptr;
  auto f = std::make_shared<std::function<void(const std::string&)>>(std::move(escolher));
  for (const auto& [valor, texto] : opcoes) {
    GtkWidget* chip = gtk_radio_button_new_with_label(radio, texto.c_str());
    radio = gtk_radio_button_get_group(GTK_RADIO_BUTTON(chip));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(chip), FALSE);
    gtk_widget_set_name(chip, (prefixo + valor).c_str());
    atk_object_set_name(gtk_widget_get_accessible(chip), (rotulo + ": " + texto).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), valor == atual);
    gtk::aoClicar(chip, [f, valor, chip] {
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(chip))) (*f)(valor);
    });
    chips.push_back(chip);
  }
  gtk_box_pack_start(GTK_BOX(grupo), fileira(chips, 6), FALSE, FALSE, 0);
  return grupo;
}

GtkWidget* notaMuda(const std::string& texto) {
  GtkWidget* l = rotuloMudo(texto, 0);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 44);
  return l;
}

std::vector<std::pair<std::string, std::string>> opcoesDe(const std::vector<OpcaoDoLink>& lista) {
  std::vector<std::pair<std::string, std::string>> r;
  for (const auto& o : lista) r.emplace_back(std::to_string(o.valor), t(o.rotulo));
  return r;
}

std::vector<std::pair<std::string, std::string>> opcoesDoPapel() {
  return {{"membro", t("Membro")}, {"admin", t("Admin")}};
}

} // namespace convites_da_equipe_detalhe

using namespace convites_da_equipe_detalhe;

GtkWidget* BotoesDeConvite(std::shared_ptr<Estado> e) {
  std::weak_ptr<Estado> fraco = e;
  GtkWidget* email = gtk_button_new_with_label(t("Convidar por e-mail"));
  gtk_widget_set_name(email, "equipe-convidar-email");
  gtk_button_set_image(GTK_BUTTON(email), gtk_image_new_from_icon_name("contact-new-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(email), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(email), "suggested-action");
  gtk::aoClicar(email, [fraco] {
    if (auto e = fraco.lock(); e && e->vivo()) base::disparar(convidarEmail(e), "convite por e-mail");
  });
  GtkWidget* link = gtk_button_new_with_label(t("Link de convite"));
  gtk_widget_set_name(link, "equipe-criar-link");
  gtk_button_set_image(GTK_BUTTON(link), gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(link), TRUE);
  gtk::aoClicar(link, [fraco] {
    if (auto e = fraco.lock(); e && e->vivo()) base::disparar(criarLink(e), "link de convite");
  });
  GtkWidget* f = fileira({email, link}, 8);
  gtk_widget_set_margin_top(f, 10);
  gtk_widget_set_margin_bottom(f, 4);
  return f;
}

GtkWidget* CartaoDeConvites(std::shared_ptr<Estado> e) {
  std::vector<GtkWidget*> filhos;
  if (!e->convites.empty()) {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(lista, "equipe-lista-convites");
    for (std::size_t i = 0; i < e->convites.size(); ++i) {
      if (i) gtk_box_pack_start(GTK_BOX(lista), divisoria(), FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(lista), linhaDoConvite(e, e->convites[i]), FALSE, FALSE, 0);
    }
    filhos.push_back(lista);
  }
  GtkWidget* cartao = CartaoDeSecao::criar(
      {.icone = "mail-unread-symbolic",
       .titulo = std::string(t("Convites pendentes")) + " · " + std::to_string(e->convites.size()),
       .subtitulo = std::string(e->convites.empty() ? t("Nenhum convite esperando resposta.")
                                                    : t("Reenvie, copie o link ou cancele quando quiser.")),
       .filhos = filhos});
  gtk_widget_set_name(cartao, "equipe-cartao-convites");
  return cartao;
}

base::Tarefa<void> fazerAcao(std::shared_ptr<Estado> e, json convite, std::string acao) {
  const std::string id = campoDoMembro(convite, "id");
  if (acao == "copiar") {
    copiar(e->raiz, campoDoMembro(convite, "link"));
    avisarEquipe(e->raiz, t("Link copiado."));
  } else if (acao == "reenviar") {
    auto f = fazerERecarregar(e, "POST", caminhoCodificado({e->equipeId, "convites", id, "reenviar"}), nullptr,
                              t("Convite reenviado."));
    co_await std::move(f);
  } else if (acao == "cancelar") {
    auto f = fazerERecarregar(e, "DELETE", caminhoCodificado({e->equipeId, "convites", id}), nullptr,
                              t("Convite cancelado."));
    co_await std::move(f);
  }
}

base::Tarefa<void> criarLink(std::shared_ptr<Estado> e) {
  const auto conta = EquipeApi::guarda().capturar();
  const bool dono = e->dono();
  GtkWidget* d = DialogoDaEquipe(e->raiz, "equipe-dialogo-link", "insert-link-symbolic", t("Link de convite"), 400);
  if (!d) co_return;
  auto escolha = std::make_shared<EscolhaDoLink>();
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_pack_start(GTK_BOX(area),
                     grupoDeChips(t("Vale por"), "equipe-link-horas-", opcoesDe(kHorasDoLink),
                                  std::to_string(escolha->horas),
                                  [escolha](const std::string& v) { escolha->horas = std::stoi(v); }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area),
                     grupoDeChips(t("Quantas pessoas podem entrar"), "equipe-link-usos-", opcoesDe(kUsosDoLink),
                                  std::to_string(escolha->maxUsos),
                                  [escolha](const std::string& v) { escolha->maxUsos = std::stoi(v); }),
                     FALSE, FALSE, 0);
  if (dono)
    gtk_box_pack_start(GTK_BOX(area),
                       grupoDeChips(t("Entram como"), "equipe-link-papel-", opcoesDoPapel(), escolha->papel,
                                    [escolha](const std::string& v) { escolha->papel = v; }),
                       FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area),
                     notaMuda(t("Quem abrir o link e entrar na conta já fica na equipe. Cancele o link "
                                "quando não precisar mais.")),
                     FALSE, FALSE, 0);
  botoesDoDialogoDaEquipe(d, t("Gerar e copiar"), "equipe-gerar-link", EstiloDaConfirmacao::normal,
                          "edit-copy-symbolic");
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  if (r != GTK_RESPONSE_ACCEPT || !EquipeApi::guarda().atual(conta) || !e->vivo()) co_return;

  std::exception_ptr erro;
  json resposta;
  try {
    auto pedido =
        EquipeApi::pedir("POST", caminhoCodificado({e->equipeId, "convites"}), corpoDoLink(*escolha, e->dono()));
    resposta = co_await std::move(pedido);
  } catch (const ContaMudou&) {
    co_return;
  } catch (...) {
    erro = std::current_exception();
  }
  if (!EquipeApi::guarda().atual(conta) || !e->vivo()) co_return;
  if (erro) {
    avisarEquipe(e->raiz, textoDoErroDaEquipe(erro));
    co_return;
  }
  copiar(e->raiz, campoDoMembro(resposta, "link"));
  avisarEquipe(e->raiz, t("Link copiado. Quem abrir entra na equipe."));
  auto c = carregar(e);
  co_await std::move(c);
}

base::Tarefa<void> convidarEmail(std::shared_ptr<Estado> e) {
  const auto conta = EquipeApi::guarda().capturar();
  GtkWidget* d =
      DialogoDaEquipe(e->raiz, "equipe-dialogo-email", "mail-unread-symbolic", t("Convidar por e-mail"), 380);
  if (!d) co_return;
  auto papel = std::make_shared<std::string>("membro");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_pack_start(GTK_BOX(area),
                     notaMuda(t("A pessoa recebe um e-mail e entra com a conta desse e-mail. O convite "
                                "vale 14 dias.")),
                     FALSE, FALSE, 0);
  GtkWidget* rotulo = rotuloEstilizado(t("E-mail"), "font-size: 13px; font-weight: 600;");
  gtk_box_pack_start(GTK_BOX(area), rotulo, FALSE, FALSE, 0);
  GtkWidget* campo = gtk_entry_new();
  gtk_widget_set_name(campo, "equipe-campo-email");
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), "nome@empresa.com");
  gtk_entry_set_input_purpose(GTK_ENTRY(campo), GTK_INPUT_PURPOSE_EMAIL);
  gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
  atk_object_set_name(gtk_widget_get_accessible(campo), t("E-mail"));
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotulo), campo);
  gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
  if (e->dono()) {
    GtkWidget* segmentos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(segmentos), "linked");
    GSList* radio = nullptr;
    for (const auto& [valor, texto] : opcoesDoPapel()) {
      GtkWidget* s = gtk_radio_button_new_with_label(radio, texto.c_str());
      radio = gtk_radio_button_get_group(GTK_RADIO_BUTTON(s));
      gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(s), FALSE);
      gtk_widget_set_name(s, ("equipe-convite-papel-" + valor).c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(s), valor == "membro");
      const std::string v = valor;
      gtk::aoClicar(s, [papel, v, s] {
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s))) *papel = v;
      });
      gtk_box_pack_start(GTK_BOX(segmentos), s, TRUE, TRUE, 0);
    }
    gtk_box_pack_start(GTK_BOX(area), segmentos, FALSE, FALSE, 0);
  }
  botoesDoDialogoDaEquipe(d, t("Convidar"), "equipe-enviar-convite");
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(campo);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  if (r != GTK_RESPONSE_ACCEPT || !EquipeApi::guarda().atual(conta) || !e->vivo()) co_return;
  const std::string email = base::aparar(gtk_entry_get_text(GTK_ENTRY(campo)));
  if (email.empty()) co_return;
  auto f = fazerERecarregar(e, "POST", caminhoCodificado({e->equipeId, "convites"}),
                            {{"email", email}, {"papel", e->dono() ? *papel : std::string("membro")}},
                            t("Convite enviado."));
  co_await std::move(f);
}

} // namespace zerezi::aba_membros
