#include "mensagens/telas/filtro_mensagens.hpp"
#include "mensagens/telas/filtros_atendimento.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "mensagens/estado/origens_e_midia.hpp"
#include "mensagens/telas/linha_da_caixa.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace filtro_mensagens_detalhe {

using nlohmann::json;

constexpr std::uint32_t kPrimaria = 0x3584E4;
constexpr std::uint32_t kAmbar = 0xE8A317;

std::string aparado(const std::string& s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return {};
  const auto f = s.find_last_not_of(" \t\r\n");
  return s.substr(i, f - i + 1);
}

std::string minusculas(const std::string& s) {
  gchar* m = g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size()));
  std::string r = m ? m : "";
  g_free(m);
  return r;
}

std::string textoDe(const json& o, const char* chave) {
  if (!o.is_object()) return {};
  auto it = o.find(chave);
  if (it == o.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

bool verdadeiro(const json& o, const char* chave) {
  if (!o.is_object()) return false;
  auto it = o.find(chave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

std::string canalDoId(const std::string& contaId) { return contaId.substr(0, contaId.find(':')); }

bool marcadaSpam(const ConversaMsg& c) { return c.spam || c.estado == "spam"; }

} // namespace filtro_mensagens_detalhe

std::string textoDoFiltro(FiltroDeMensagens filtro) {
  switch (filtro) {
  case FiltroDeMensagens::todas: return "FiltroDeMensagens.todas";
  case FiltroDeMensagens::naoLidas: return "FiltroDeMensagens.naoLidas";
  case FiltroDeMensagens::atribuidas: return "FiltroDeMensagens.atribuidas";
  case FiltroDeMensagens::precisaDeVoce: return "FiltroDeMensagens.precisaDeVoce";
  case FiltroDeMensagens::concluidas: return "FiltroDeMensagens.concluidas";
  case FiltroDeMensagens::equipe: return "FiltroDeMensagens.equipe";
  case FiltroDeMensagens::clientes: return "FiltroDeMensagens.clientes";
  case FiltroDeMensagens::canal: return "FiltroDeMensagens.canal";
  }
  return "FiltroDeMensagens.todas";
}

std::string equipeNomeDe(const ConversaDaCaixa& conversa) {
  using namespace filtro_mensagens_detalhe;
  std::string n = textoDe(conversa.json(), "equipe_nome");
  return n.empty() ? textoDe(conversa.json(), "equipeNome") : n;
}

std::string ultimoTextoDe(const ConversaDaCaixa& conversa) {
  using namespace filtro_mensagens_detalhe;
  const auto& o = conversa.json();
  if (!o.is_object()) return {};
  auto it = o.find("ultima");
  return it == o.end() ? std::string() : textoDe(*it, "texto");
}

bool arquivadaDe(const ConversaDaCaixa& conversa) {
  using namespace filtro_mensagens_detalhe;
  return verdadeiro(conversa.json(), "arquivada") || verdadeiro(conversa.json(), "arquivada_sala");
}

bool daOrigem(const ConversaMsg& conversa, const std::string& origem) {
  return origem.empty() || origem == conversa.contaId || origem == conversa.contaId + "|" + conversa.origemSite;
}

bool canalPassa(const ConversaMsg& c, const CriteriosDaLista& k) {
  using namespace filtro_mensagens_detalhe;
  if (!daOrigem(c, k.origem)) return false;
  const bool concluidas = k.filtro == FiltroDeMensagens::concluidas;
  if (k.atendimento && !k.atendimento->incluir(c.contaId, c.id, concluidas)) return false;
  switch (k.filtro) {
  case FiltroDeMensagens::todas:
  case FiltroDeMensagens::clientes: return !c.concluida() && !marcadaSpam(c);
  case FiltroDeMensagens::equipe: return false;
  case FiltroDeMensagens::naoLidas: return c.naoLidas >= 1;
  case FiltroDeMensagens::atribuidas: return k.atribuidaAMim && k.atribuidaAMim(c);
  case FiltroDeMensagens::precisaDeVoce: return k.precisaDeVoce && k.precisaDeVoce(c);
  case FiltroDeMensagens::concluidas: {
    if (c.concluida() || marcadaSpam(c)) return true;
    // The desk may have resolved what the inbox still holds open.
    const RegistroDeAtendimento* r = k.atendimento ? k.atendimento->registro(c.contaId, c.id) : nullptr;
    return r && r->resolvida;
  }
  case FiltroDeMensagens::canal: return canalDoId(c.contaId) == k.canal;
  }
  return false;
}

bool equipePassa(const ConversaDaCaixa& c, const CriteriosDaLista& k) {
  using namespace filtro_mensagens_detalhe;
  if (!k.origem.empty() && k.origem != "@equipe:" + c.equipeId()) return false;
  const bool arquivada = arquivadaDe(c);
  if ((k.filtro == FiltroDeMensagens::concluidas) != arquivada) return false;
  switch (k.filtro) {
  case FiltroDeMensagens::todas:
  case FiltroDeMensagens::equipe:
  case FiltroDeMensagens::concluidas: break;
  case FiltroDeMensagens::naoLidas:
    if (c.naoLidas() < 1) return false;
    break;
  default: return false;
  }
  const std::string busca = minusculas(aparado(k.busca));
  if (busca.empty()) return true;
  const std::string onde = minusculas(c.nome() + " " + equipeNomeDe(c) + " " + ultimoTextoDe(c));
  return onde.find(busca) != std::string::npos;
}

std::vector<ConversaUnificada> listaUnificada(const std::vector<ConversaMsg>& canais,
                                              const std::set<std::string>& chavesDaBusca,
                                              const std::vector<ConversaDaCaixa>& equipe,
                                              const CriteriosDaLista& criterios) {
  using namespace filtro_mensagens_detalhe;
  const bool buscando = !aparado(criterios.busca).empty();
  std::vector<ConversaMsg> parteCanal;
  for (const auto& c : canais)
    if (canalPassa(c, criterios) && (!buscando || chavesDaBusca.contains(c.chave()))) parteCanal.push_back(c);
  std::vector<ConversaDaCaixa> parteEquipe;
  for (const auto& c : equipe)
    if (equipePassa(c, criterios)) parteEquipe.push_back(c);
  return juntarCaixas(parteCanal, parteEquipe);
}

std::vector<OrigemDaLista> opcoesDeOrigem(const std::vector<ContaMensageiro>& contas,
                                          const std::vector<ConversaMsg>& conversas,
                                          const std::vector<ResumoEquipe>& equipes,
                                          const std::vector<ConversaDaCaixa>& daEquipe) {
  std::vector<OrigemDaLista> r;
  r.push_back({"", t("Todas as origens")});
  std::set<std::string> usados;
  for (const auto& conta : contas) {
    const std::string id = conta.id();
    std::vector<const ConversaMsg*> suas;
    for (const auto& c : conversas)
      if (c.contaId == id) suas.push_back(&c);
    const std::string nome = Mensageiros::de(conta.canal())->nome();
    std::vector<std::string> origens;
    auto juntar = [&](const std::string& o) {
      if (!o.empty() && std::find(origens.begin(), origens.end(), o) == origens.end()) origens.push_back(o);
    };
    for (const auto& d : conta.dominios()) juntar(d);
    for (const auto* c : suas) juntar(c->origemSite);
    const std::string rotulo = conta.origem();
    std::string doRotulo = rotulo;
    if (rotulo.empty() && origens.size() > 1) doRotulo = t("todos os domínios");
    const std::string daConta = doRotulo.empty() ? nome : nome + " · " + doRotulo;
    r.push_back({id, rotuloUnico(daConta, static_cast<std::int64_t>(suas.size()), usados, conta.apelido())});
    if (origens.size() == 1 && origens.front() == rotulo) continue;
    for (const auto& o : origens) {
      const auto n = std::count_if(suas.begin(), suas.end(), [&](const ConversaMsg* c) { return c->origemSite == o; });
      r.push_back({id + "|" + o, rotuloUnico(nome + " · " + o, static_cast<std::int64_t>(n), usados, conta.apelido())});
    }
  }
  for (const auto& e : equipes) {
    const auto n = std::count_if(daEquipe.begin(), daEquipe.end(), [&](const ConversaDaCaixa& c) { return c.equipeId() == e.id; });
    r.push_back({"@equipe:" + e.id, std::string(t("Equipe")) + " · " + e.nome + " (" + std::to_string(n) + ")"});
  }
  return r;
}

std::string rotuloDaOrigem(const std::vector<OrigemDaLista>& origens, const std::string& chave) {
  auto achar = [&](const std::string& k) -> const OrigemDaLista* {
    for (const auto& o : origens)
      if (o.chave == k) return &o;
    return nullptr;
  };
  const OrigemDaLista* o = achar(chave);
  if (!o) o = achar(chave.substr(0, chave.find('|')));
  if (!o) return t("Origem indisponível");
  static const std::regex contagem(R"( \(\d+\)$)");
  return std::regex_replace(o->rotulo, contagem, "");
}

std::string rotuloDaContagem(std::int64_t contagem) {
  return contagem >= 100 ? std::string("99+") : std::to_string(contagem);
}

std::string textoDoBotaoFiltro(const std::string& rotulo, std::int64_t contagem, const std::string& detalhe) {
  std::string r = rotulo;
  if (contagem > 0) r += " · " + rotuloDaContagem(contagem);
  if (!detalhe.empty()) r += " · " + detalhe;
  return r;
}

std::vector<SecaoFiltroMensagens> secoesDoFiltro(const EstadoDoFiltro& e) {
  using F = FiltroDeMensagens;
  auto opcao = [&](const char* chave, const char* rotulo, F valor, const char* icone, std::int64_t contagem,
                   std::optional<std::uint32_t> cor = std::nullopt) {
    OpcaoFiltroMensagens o;
    o.chave = chave;
    o.rotulo = t(rotulo);
    o.valor = valor;
    o.selecionada = e.filtro == valor;
    o.icone = icone;
    o.contagem = contagem;
    o.cor = cor;
    return o;
  };
  std::vector<SecaoFiltroMensagens> r;
  r.push_back({t("Mostrar"),
               {opcao("pilula-todas", "Todas", F::todas, "mail-inbox-symbolic", 0),
                opcao("pilula-nao-lidas", "Não lidas", F::naoLidas, "mail-unread-symbolic", e.naoLidas),
                opcao("pilula-atribuidas", "Atribuídas a mim", F::atribuidas, "avatar-default-symbolic", 0),
                opcao("pilula-precisa-de-voce", "Precisa de você", F::precisaDeVoce, "emblem-important-symbolic",
                      e.precisam, filtro_mensagens_detalhe::kAmbar),
                opcao("pilula-concluidas", "Concluídas", F::concluidas, "object-select-symbolic", 0)}});
  SecaoFiltroMensagens tipo{t("Tipo de conversa"),
                            {opcao("pilula-equipe", "Equipe", F::equipe, "system-users-symbolic", 0),
                             opcao("pilula-clientes", "Clientes/Canais", F::clientes, "mail-send-receive-symbolic", 0)}};
  for (const auto& canal : e.canaisConectados) {
    auto m = Mensageiros::de(canal);
    OpcaoFiltroMensagens o;
    o.chave = "pilula-canal-" + canal;
    o.rotulo = m->nome();
    o.valor = "canal:" + canal;
    o.selecionada = e.filtro == F::canal && e.canal == canal;
    o.icone = m->icone();
    o.cor = m->cor() & 0xFFFFFFu;
    tipo.opcoes.push_back(std::move(o));
  }
  r.push_back(std::move(tipo));
  SecaoFiltroMensagens origem{t("Origem"), {}};
  if (e.origens.size() > 1)
    for (const auto& o : e.origens) {
      OpcaoFiltroMensagens x;
      x.chave = "mensagens-origem-opcao-" + o.chave;
      x.rotulo = o.rotulo;
      x.valor = "origem:" + o.chave;
      x.selecionada = o.chave == e.origem;
      if (o.chave.empty())
        x.icone = "network-workgroup-symbolic";
      else if (o.chave.starts_with("@equipe:"))
        x.icone = "system-users-symbolic";
      else {
        const std::string conta = o.chave.substr(0, o.chave.find('|'));
        x.icone = Mensageiros::de(conta.substr(0, conta.find(':')))->icone();
      }
      origem.opcoes.push_back(std::move(x));
    }
  r.push_back(std::move(origem));
  return r;
}

CamposBotaoFiltro camposDoBotao(const EstadoDoFiltro& e) {
  CamposBotaoFiltro c;
  c.secoes = secoesDoFiltro(e);
  const OpcaoFiltroMensagens* escolhida = nullptr;
  for (std::size_t s = 0; s < 2 && s < c.secoes.size() && !escolhida; ++s)
    for (const auto& o : c.secoes[s].opcoes)
      if (o.selecionada) {
        escolhida = &o;
        break;
      }
  c.rotulo = escolhida ? escolhida->rotulo : std::string(t("Todas"));
  c.contagem = escolhida ? escolhida->contagem : 0;
  if (escolhida && e.filtro != FiltroDeMensagens::todas)
    c.cor = escolhida->cor ? *escolhida->cor : filtro_mensagens_detalhe::kPrimaria;
  if (!e.origem.empty()) c.detalhe = rotuloDaOrigem(e.origens, e.origem);
  return c;
}

namespace filtro_mensagens_detalhe {

std::string css(std::uint32_t cor) { return rgba(cor, 1.0); }

void rotular(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* linhaDaOpcao(const OpcaoFiltroMensagens& o, std::function<void(ValorDoFiltro)> aoEscolher) {
  GtkWidget* b = gtk_toggle_button_new();
  rotular(b, o.chave, o.rotulo);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), o.selecionada);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  const std::uint32_t corDoIcone = o.cor ? *o.cor : (o.selecionada ? kPrimaria : 0x77767B);
  gtk_box_pack_start(GTK_BOX(caixa), iconeColorido(o.icone, 18, css(corDoIcone)), FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(o.rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_lines(GTK_LABEL(rotulo), 2);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  estilizar(rotulo, o.selecionada ? "label { font-weight: 700; }" : "label { font-weight: 400; }");
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, TRUE, TRUE, 0);
  if (o.contagem > 0)
    gtk_box_pack_start(GTK_BOX(caixa), ContadorDeNaoLidas(o.contagem, true, o.chave + "-contagem"), FALSE, FALSE, 0);
  if (o.selecionada)
    gtk_box_pack_start(GTK_BOX(caixa), iconeColorido("object-select-symbolic", 16, css(kPrimaria)), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), caixa);
  const std::uint32_t acento = o.cor ? *o.cor : kPrimaria;
  estilizar(b, o.selecionada ? "button, button:checked { background: " + rgba(acento, 0.10) + "; border-radius: 8px; }"
                             : "button { border-radius: 8px; }");
  ValorDoFiltro valor = o.valor;
  gtk::aoClicar(b, [aoEscolher = std::move(aoEscolher), valor] {
    if (aoEscolher) aoEscolher(valor);
  });
  return b;
}

} // namespace filtro_mensagens_detalhe

GtkWidget* MenuFiltroMensagens(const std::vector<SecaoFiltroMensagens>& secoes,
                               std::function<void(ValorDoFiltro)> aoEscolher) {
  using namespace filtro_mensagens_detalhe;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  rotular(coluna, "mensagens-filtro-menu", t("Filtros"));
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 8);
  bool primeira = true;
  for (const auto& s : secoes) {
    if (s.opcoes.empty()) continue;
    if (!primeira) gtk_box_pack_start(GTK_BOX(coluna), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
    primeira = false;
    gchar* maiusculo = g_utf8_strup(s.titulo.c_str(), -1);
    GtkWidget* titulo = gtk_label_new(maiusculo);
    g_free(maiusculo);
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_widget_set_margin_start(titulo, 8);
    estilizar(titulo, "label { font-size: 11px; font-weight: 700; color: alpha(@theme_fg_color, 0.6); }");
    gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 4);
    for (const auto& o : s.opcoes) gtk_box_pack_start(GTK_BOX(coluna), linhaDaOpcao(o, aoEscolher), FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 560);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_widget_show_all(rolagem);
  return rolagem;
}

namespace filtro_mensagens_detalhe {

base::Tarefa<void> abrirMenu(GtkWidget* botao, std::shared_ptr<bool> vivo, std::vector<SecaoFiltroMensagens> secoes,
                             std::function<void(ValorDoFiltro)> aoEscolher) {
  largura::ConstrutorDeEscolha<ValorDoFiltro> construtor =
      [secoes = std::move(secoes)](std::function<void(ValorDoFiltro)> escolher, std::function<void()>) {
        return MenuFiltroMensagens(secoes, std::move(escolher));
      };
  largura::OpcoesDoDropdown opcoes{300, 560};
  auto escolha = largura::escolherNoDropdown<ValorDoFiltro>(botao, std::move(construtor), opcoes);
  auto valor = co_await std::move(escolha);
  // Dismissed, or the button went away with its page.
  if (!valor || !*vivo || !aoEscolher) co_return;
  aoEscolher(std::move(*valor));
}

} // namespace filtro_mensagens_detalhe

GtkWidget* BotaoFiltroMensagens(CamposBotaoFiltro campos) {
  using namespace filtro_mensagens_detalhe;
  GtkWidget* b = gtk_button_new();
  rotular(b, "mensagens-filtro", t("Filtros"));
  gtk_widget_set_tooltip_text(b, t("Filtros"));
  gtk_widget_set_size_request(b, -1, 40);
  const bool ativo = campos.contagem > 0 || !campos.detalhe.empty() || campos.cor;
  const std::uint32_t acento = campos.cor ? *campos.cor : kPrimaria;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  const char* icone = campos.detalhe.empty() ? "view-list-symbolic" : "funnel-symbolic";
  gtk_box_pack_start(GTK_BOX(caixa), iconeColorido(icone, 16, ativo ? css(acento) : "alpha(currentColor, 0.7)"), FALSE,
                     FALSE, 0);
  const std::string texto = textoDoBotaoFiltro(campos.rotulo, campos.contagem, campos.detalhe);
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(rotulo, "mensagens-filtro-rotulo");
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  // A long origin label is cut, leaving the search field its room.
  gtk_label_set_max_width_chars(GTK_LABEL(rotulo), 22);
  if (ativo) estilizar(rotulo, "label { color: " + css(acento) + "; }");
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), caixa);
  estilizar(b, std::string("button { border-radius: 20px; padding: 0 12px; background: ") +
                   (ativo ? rgba(acento, 0.14) : "alpha(@theme_fg_color, 0.06)") + "; background-image: none; }");
  auto vivo = std::make_shared<bool>(true);
  g_signal_connect_data(b, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { **static_cast<std::shared_ptr<bool>*>(d) = false; }),
                        new std::shared_ptr<bool>(vivo),
                        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(d); }, GConnectFlags(0));
  auto secoes = std::make_shared<std::vector<SecaoFiltroMensagens>>(std::move(campos.secoes));
  auto aoEscolher = std::make_shared<std::function<void(ValorDoFiltro)>>(std::move(campos.aoEscolher));
  gtk::aoClicar(b, [b, vivo, secoes, aoEscolher] {
    base::disparar(abrirMenu(b, vivo, *secoes, *aoEscolher), "abrir os filtros de Mensagens");
  });
  gtk_widget_show_all(b);
  return b;
}

} // namespace zerezi
