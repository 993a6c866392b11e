// The Messages page's team side: the team button of the header, the team
// entries of the new-conversation menu, and the team, room and invitation
// the page was opened for.
#include "mensagens/telas/mensagens_page_privado.hpp"

#include "equipe/equipe_api.hpp"
#include "equipe/telas/equipe_page.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "sync/zi_vidu.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/menus/menu_com_secoes.hpp"

namespace zerezi::mensagens_page_detalhe {

// More teams than this are chosen first, before the kinds of conversation.
constexpr std::size_t kEquipesSemPerguntar = 3;

// The team the page is about: the selected room's, else the active one.
std::string equipeDaPagina(const Pagina& p) {
  if (p.sala && !p.sala->equipeId().empty()) return p.sala->equipeId();
  if (const ResumoEquipe* a = EquipeEstado::instance().ativa()) return a->id;
  return {};
}

GtkWidget* montarBotaoDaEquipe(Pagina& p) {
  p.equipe = gtk_button_new();
  gtk_widget_set_name(p.equipe, "mensagens-equipe");
  atk_object_set_name(gtk_widget_get_accessible(p.equipe), t("Configurações da equipe"));
  gtk_button_set_relief(GTK_BUTTON(p.equipe), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(p.equipe, TRUE);
  Pagina* pp = &p;
  gtk::aoClicar(p.equipe, [pp] {
    if (*pp->viva && !pp->contaZerezi.empty()) abrirConfiguracoesDaEquipe(equipeDaPagina(*pp));
  });
  return p.equipe;
}

void atualizarBotaoDaEquipe(Pagina& p) {
  if (!p.equipe) return;
  const auto& estado = EquipeEstado::instance();
  const ResumoEquipe* ativa = estado.ativa();
  const bool mostra = !p.contaZerezi.empty() && (ativa || estado.visivel());
  if (!mostra) {
    gtk_widget_hide(p.equipe);
    return;
  }
  const std::string nome = ativa ? ativa->nome : std::string(t("Equipe"));
  gtk::esvaziar(p.equipe);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (ativa) {
    OpcoesDaLogo o{ativa->id, ativa->nome, ativa->foto, ativa->cor, {}, 22};
    gtk_box_pack_start(GTK_BOX(linha), LogoDaEquipe(o), FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("system-users-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
  }
  GtkWidget* rotulo = gtk_label_new(nome.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(rotulo), 18);
  gtk_widget_set_no_show_all(rotulo, p.compacta);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(p.equipe), linha);
  gtk_widget_set_tooltip_text(p.equipe, t("Configurações da equipe"));
  atk_object_set_name(gtk_widget_get_accessible(p.equipe), nome.c_str());
  gtk_widget_show_all(linha);
  gtk_widget_show(p.equipe);
}

// ---- new conversation ----

base::Tarefa<std::optional<std::string>> escolherEquipeDaNovaConversa(GtkWidget* controle) {
  std::vector<SecaoDoMenu<std::string>> secoes(1);
  secoes[0].titulo = std::string(t("Suas equipes"));
  const ResumoEquipe* ativa = EquipeEstado::instance().ativa();
  for (const auto& e : EquipeEstado::instance().equipes()) {
    ItemDoMenu<std::string> item;
    item.rotulo = e.nome;
    item.icone = "system-users-symbolic";
    item.valor = e.id;
    item.marcado = ativa && ativa->id == e.id;
    item.chave = "mensagens-nova-equipe-" + e.id;
    secoes[0].itens.push_back(std::move(item));
  }
  auto menu = menuNoControle<std::string>(controle, std::move(secoes));
  co_return co_await std::move(menu);
}

std::vector<SecaoDoMenu<std::string>> secoesDaNovaConversa(const ResumoEquipe& equipe) {
  std::vector<SecaoDoMenu<std::string>> secoes(2);
  auto item = [&](std::size_t secao, const char* rotulo, const char* icone, const std::string& tipo) {
    ItemDoMenu<std::string> i;
    i.rotulo = t(rotulo);
    i.icone = icone;
    i.valor = tipo;
    i.chave = "mensagens-nova-" + tipo;
    secoes[secao].itens.push_back(std::move(i));
  };
  item(0, "Conversa com cliente", "mail-message-new-symbolic", "cliente");
  secoes[1].titulo = equipe.nome;
  for (const auto& tipo : tiposDaNovaConversa(equipe)) {
    if (tipo == "direta") item(1, "Conversa direta", "avatar-default-symbolic", tipo);
    if (tipo == "grupo") item(1, "Novo grupo", "system-users-symbolic", tipo);
    if (tipo == "canal") item(1, "Novo canal", "user-available-symbolic", tipo);
    if (tipo == "ia") item(1, "Nova conversa de IA", "starred-symbolic", tipo);
  }
  return secoes;
}

base::Tarefa<void> escolherNovaConversa(Pagina* p, std::shared_ptr<bool> viva) {
  auto& estado = EquipeEstado::instance();
  const std::string conta = p->contaZerezi;
  if (conta.empty() || !estado.ativa()) {
    // No team: straight to a conversation with a client.
    auto f = novaConversa(p, viva);
    co_await std::move(f);
    co_return;
  }
  GtkWidget* botao = p->novaConversa;
  if (estado.equipes().size() > kEquipesSemPerguntar) {
    auto pergunta = escolherEquipeDaNovaConversa(botao);
    auto id = co_await std::move(pergunta);
    if (!id || !*viva || p->contaZerezi != conta) co_return;
    auto escolha = estado.escolher(*id);
    co_await std::move(escolha);
    if (!*viva || p->contaZerezi != conta) co_return;
  }
  const ResumoEquipe* ativa = estado.ativa();
  if (!ativa) co_return;
  const ResumoEquipe equipe = *ativa;
  auto menu = menuNoControle<std::string>(botao, secoesDaNovaConversa(equipe));
  auto tipo = co_await std::move(menu);
  if (!tipo || !*viva || p->contaZerezi != conta) co_return;
  if (*tipo == "cliente") {
    auto f = novaConversa(p, viva);
    co_await std::move(f);
    co_return;
  }
  auto criar = criarConversaDaEquipe(p->raiz, equipe, *tipo, botao);
  co_await std::move(criar);
}

// ---- the team, room and invitation asked for ----

base::Tarefa<void> buscarSalaPedida(Pagina* p, std::shared_ptr<bool> viva, std::string salaId, std::string equipeId,
                                    std::uint64_t geracao) {
  const auto conta = EquipeApi::guarda().capturar();
  auto seguir = [&] { return *viva && geracao == p->geracaoDaEquipe && EquipeApi::guarda().atual(conta); };
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({"sala", salaId}), nullptr,
                                   Consulta{{"desde", "0"}, {"espera", "0"}});
    const json resposta = co_await std::move(pedido);
    if (!seguir()) co_return;
    json sala = resposta.value("sala", json::object());
    if (!sala.is_object()) sala = json::object();
    sala["id"] = salaId;
    if (!sala.contains("equipe_id") || sala["equipe_id"].is_null()) sala["equipe_id"] = equipeId;
    const ConversaDaCaixa conversa(sala);
    if (conversa.tipo() == "ia") {
      auto abrir = abrirSalaDaEquipe(p->raiz, salaId, conversa.equipeId());
      co_await std::move(abrir);
      co_return;
    }
    abrirEquipe(*p, conversa);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*viva && geracao == p->geracaoDaEquipe) avisarEquipe(p->raiz, textoDoErroDaEquipe(std::current_exception()));
  }
}

void pedirEquipe(Pagina& p, const OpcoesMensagensPage& o) {
  if (o.equipeId.empty() && o.salaId.empty() && o.convite.empty()) return;
  ++p.geracaoDaEquipe;
  p.equipePedida = o.equipeId;
  p.salaPedida = o.salaId;
  p.convitePedido = o.convite;
}

void abrirEquipePedida(Pagina& p) {
  if (p.contaZerezi.empty()) {
    // Signed out: nothing of teams, and nothing asked of the team service.
    p.equipePedida.clear();
    p.salaPedida.clear();
    p.convitePedido.clear();
    return;
  }
  if (!p.convitePedido.empty()) {
    const std::string convite = std::exchange(p.convitePedido, {});
    p.salaPedida.clear();
    std::string equipe = p.sala ? p.sala->equipeId() : std::string();
    if (equipe.empty()) equipe = p.equipePedida;
    abrirConfiguracoesDaEquipe(std::move(equipe), convite);
    return;
  }
  const std::string equipe = std::exchange(p.equipePedida, {});
  if (!equipe.empty()) base::disparar(EquipeEstado::instance().escolher(equipe), "escolher a equipe pedida");
  if (p.salaPedida.empty()) return;
  const std::string sala = std::exchange(p.salaPedida, {});
  if (auto conversa = CaixaDaEquipe::instance().porId(sala)) {
    if (conversa->tipo() == "ia") {
      base::disparar(abrirSalaDaEquipe(p.raiz, sala, conversa->equipeId()), "abrir a sala da equipe");
      return;
    }
    abrirEquipe(p, *conversa);
    return;
  }
  base::disparar(buscarSalaPedida(&p, p.viva, sala, equipe, p.geracaoDaEquipe), "abrir a sala da equipe");
}

} // namespace zerezi::mensagens_page_detalhe
