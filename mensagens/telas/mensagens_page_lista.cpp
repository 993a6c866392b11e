#include "mensagens/telas/mensagens_page_privado.hpp"

#include "equipe/telas/acoes_da_conversa.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"

namespace zerezi::mensagens_page_detalhe {

CriteriosDaLista criterios(const Pagina &p) {
  CriteriosDaLista k;
  k.filtro = p.filtro;
  k.canal = p.canal;
  k.origem = p.origem;
  k.busca = textoDaBusca(p);
  k.atendimento = &p.filtroAtendimento;
  const std::string eu = p.contaZerezi;
  k.atribuidaAMim = [eu](const ConversaMsg &c) {
    auto r = MensagensEstado::instance().atribuidaA(c.contaId, c.id);
    if (!r || !r->json().is_object())
      return false;
    auto it = r->json().find("id");
    return it != r->json().end() && it->is_string() && !eu.empty() &&
           it->get<std::string>() == eu;
  };
  k.precisaDeVoce = [](const ConversaMsg &c) {
    return AtendenteEstado::instance().precisa(c.contaId, c.id).has_value();
  };
  return k;
}

// What a row shows depends on: unchanged, the row on screen is kept.
std::string assinaturaDe(const ConversaUnificada &e, const ContextoDaLinha &k) {
  std::string r = e.chave();
  auto juntar = [&r](const std::string &x) {
    r += '\x1f';
    r += x;
  };
  juntar(std::to_string(e.atividade()) + "/" + std::to_string(e.naoLidas()) +
         "/" + (k.selecionada ? "s" : "") + (k.compacta ? "c" : "") +
         (k.precisaDePessoa ? "p" : "") + (k.iaAutomatica ? "a" : ""));
  if (const auto *eq = e.daEquipe()) {
    juntar(eq->json().dump());
    return r;
  }
  const ConversaMsg &c = *e.doCanal();
  juntar(c.nomeComOrigem(k.conta));
  juntar(previaDoCanal(c, k.previaDaBusca, k.quemResponde, k.euId));
  juntar(c.origemSite);
  juntar(k.conta ? k.conta->origem(c.origemSite) : std::string());
  juntar(c.foto);
  juntar(c.previaAutor);
  for (const auto &x : c.etiquetas)
    juntar(x);
  return r;
}

ContextoDaLinha contextoDe(Pagina &p, const ConversaUnificada &e) {
  ContextoDaLinha k;
  k.compacta = p.compacta;
  k.euId = p.contaZerezi;
  Pagina *pp = &p;
  auto viva = p.viva;
  if (const auto *eq = e.daEquipe()) {
    k.selecionada = p.ladoALado && p.sala && p.sala->id() == eq->id();
    const std::string id = eq->id();
    k.aoTocar = [pp, viva, id] {
      if (!*viva)
        return;
      if (auto sala = CaixaDaEquipe::instance().porId(id))
        abrirEquipe(*pp, *sala);
    };
    k.aoMenu = [pp, viva, id](largura::Ponto ponto) {
      if (!*viva)
        return;
      auto sala = CaixaDaEquipe::instance().porId(id);
      if (!sala)
        return;
      // The details open in the room page, beside the list or over it.
      auto abrirDados = [pp, viva, id] {
        if (!*viva)
          return;
        if (auto atual = CaixaDaEquipe::instance().porId(id)) {
          SalaPage::pedirDados(id);
          abrirEquipe(*pp, *atual);
        }
      };
      OpcoesDoMenuDaConversa o;
      o.aoSair = [pp, viva, id] {
        if (!*viva || !pp->sala || pp->sala->id() != id)
          return;
        pp->sala.reset();
        mostrarPainel(*pp);
        marcarSelecao(*pp);
      };
      base::disparar(mostrarMenuDaConversa(pp->raiz, ponto, sala->json(),
                                           std::move(abrirDados), std::move(o)),
                     "menu da conversa da equipe");
    };
  } else {
    const ConversaMsg &c = *e.doCanal();
    const auto &mensagens = MensagensEstado::instance();
    k.selecionada = p.ladoALado && !p.sala && p.aberta &&
                    p.aberta->first == c.contaId && p.aberta->second == c.id;
    k.conta = mensagens.contaMensageiro(c.contaId);
    if (!textoDaBusca(p).empty())
      for (const auto &a : p.achados)
        if (a.second && a.first.chave() == c.chave()) {
          k.previaDaBusca = a.second->previa();
          break;
        }
    if (auto q = mensagens.quemResponde(c.contaId, c.id)) {
      const auto &j = q->json();
      auto it = j.is_object() ? j.find("nome") : j.end();
      k.quemResponde = (j.is_object() && it != j.end() && it->is_string())
                           ? it->get<std::string>()
                           : std::string();
    }
    const auto &atendente = AtendenteEstado::instance();
    k.precisaDePessoa = atendente.precisa(c.contaId, c.id).has_value();
    k.iaAutomatica =
        atendente.modoEfetivo(c.contaId, c.id).modo == "automatico";
    const std::string conta = c.contaId, conversa = c.id;
    k.aoTocar = [pp, viva, conta, conversa] {
      if (*viva)
        abrir(*pp, conta, conversa);
    };
    k.aoMenu = [pp, viva, conta, conversa](largura::Ponto ponto) {
      if (!*viva)
        return;
      // The conversation as last read, not as the row was made.
      const ConversaMsg *atual = nullptr;
      for (const auto &x : pp->conversas)
        if (x.contaId == conta && x.id == conversa)
          atual = &x;
      if (!atual)
        return;
      abrirMenuConversaCliente(pp->raiz, ponto, *atual,
                               [pp, viva, conta, conversa] {
                                 if (*viva)
                                   abrir(*pp, conta, conversa);
                               });
    };
  }
  return k;
}

GtkWidget *linhaNova(Pagina &p, const ConversaUnificada &e,
                     const ContextoDaLinha &k, const std::string &assinatura) {
  GtkWidget *linha = LinhaDaEntrada(e, k);
  g_object_set_data_full(G_OBJECT(linha), "mensagens-chave",
                         g_strdup(e.chave().c_str()), g_free);
  g_object_set_data_full(G_OBJECT(linha), "mensagens-assinatura",
                         g_strdup(assinatura.c_str()), g_free);
  (void)p;
  return linha;
}

const char *assinaturaDaLinha(GtkListBoxRow *linha) {
  return linha ? static_cast<const char *>(
                     g_object_get_data(G_OBJECT(linha), "mensagens-assinatura"))
               : nullptr;
}

// Puts the rows of entries [de, ate) in place: a row already showing the
// same content stays where it is or moves, only the others are made, so a
// conversation moving to the top costs one row, not the page.
void porLinhas(Pagina &p, std::size_t de, std::size_t ate) {
  GtkListBox *lista = GTK_LIST_BOX(p.lista_);
  for (std::size_t i = de; i < ate; ++i) {
    const ConversaUnificada &e = p.lista[i];
    const ContextoDaLinha k = contextoDe(p, e);
    const std::string assinatura = assinaturaDe(e, k);
    const int pos = static_cast<int>(i);
    GtkListBoxRow *aqui = gtk_list_box_get_row_at_index(lista, pos);
    if (const char *a = assinaturaDaLinha(aqui); a && assinatura == a)
      continue;
    GtkListBoxRow *achada = nullptr;
    for (int j = pos + 1;; ++j) {
      GtkListBoxRow *r = gtk_list_box_get_row_at_index(lista, j);
      if (!r)
        break;
      if (const char *a = assinaturaDaLinha(r); a && assinatura == a) {
        achada = r;
        break;
      }
    }
    if (achada) {
      g_object_ref(achada);
      gtk_container_remove(GTK_CONTAINER(lista), GTK_WIDGET(achada));
      gtk_list_box_insert(lista, GTK_WIDGET(achada), pos);
      g_object_unref(achada);
    } else {
      gtk_list_box_insert(lista, linhaNova(p, e, k, assinatura), pos);
    }
  }
}

void mostrarMais(Pagina &p) {
  const std::size_t ate = std::min(p.lista.size(), p.mostradas + kLinhasPorVez);
  porLinhas(p, p.mostradas, ate);
  p.mostradas = ate;
}

void atualizarFaixa(Pagina &p) {
  const auto &mensagens = MensagensEstado::instance();
  std::string texto;
  const char *icone = "emblem-synchronizing-symbolic";
  for (const auto &conta : mensagens.contas()) {
    const auto e = mensagens.estadoDaConta(conta.id());
    const nlohmann::ordered_json j =
        e ? e->json() : nlohmann::ordered_json::object();
    const bool obj = j.is_object();
    if (conta.souDono() && obj && j.contains("recebendo") &&
        j["recebendo"].is_boolean() && !j["recebendo"].get<bool>()) {
      texto = t("Conectado, mas a Meta ainda não está mandando as mensagens "
                "para o Zerezi. Desconecte e conecte de novo "
                "pelo WhatsApp Business do celular.");
      icone = "dialog-warning-symbolic";
      break;
    }
    std::int64_t progresso = 0;
    if (obj && j.contains("historico_progresso") &&
        j["historico_progresso"].is_number())
      progresso =
          static_cast<std::int64_t>(j["historico_progresso"].get<double>());
    if (progresso > 0 && progresso < 100) {
      texto = std::string(t("Importando o histórico do celular…")) + " " +
              std::to_string(progresso) + "%";
      icone = "document-open-recent-symbolic";
    }
  }
  gtk_widget_set_visible(p.faixa, !texto.empty());
  if (texto.empty())
    return;
  gtk::definirTexto(p.faixaTexto, texto);
  gtk_image_set_from_icon_name(GTK_IMAGE(p.faixaIcone), icone,
                               GTK_ICON_SIZE_MENU);
}

void repintar(Pagina &p) {
  if (p.repinturaPendente)
    g_source_remove(std::exchange(p.repinturaPendente, 0));
  if (!*p.viva || p.contaZerezi.empty())
    return;
  refazerFiltro(p);
  atualizarFaixa(p);
  std::set<std::string> chaves;
  for (const auto &a : p.achados)
    chaves.insert(a.first.chave());
  p.lista = listaUnificada(p.conversas, chaves,
                           CaixaDaEquipe::instance().conversas(), criterios(p));
  // As many rows as were shown (at least a page), the rest dropped.
  const std::size_t ate = std::min(
      p.lista.size(), std::max<std::size_t>(p.mostradas, kLinhasPorVez));
  porLinhas(p, 0, ate);
  p.mostradas = ate;
  while (GtkListBoxRow *sobra = gtk_list_box_get_row_at_index(
             GTK_LIST_BOX(p.lista_), static_cast<int>(ate)))
    gtk_widget_destroy(GTK_WIDGET(sobra));
  const bool vazia = p.carregada && p.lista.empty();
  gtk_widget_set_visible(p.carregando, !p.carregada);
  gtk_widget_set_visible(p.rolagem, p.carregada && !p.lista.empty());
  gtk_widget_set_visible(p.vazia, vazia);
  if (vazia) {
    const bool filtrando =
        !textoDaBusca(p).empty() || p.filtro != FiltroDeMensagens::todas;
    gtk::definirTexto(p.vaziaTitulo,
                      filtrando
                          ? t("Nada encontrado.")
                          : t("Sua equipe e seus clientes no mesmo lugar"));
    gtk::definirTexto(p.vaziaTexto,
                      t("Mensagens novas chegam na hora. O que você responde "
                        "pelo app do celular também aparece aqui. "
                        "Este aparelho recebe a partir de agora; o histórico "
                        "de outro aparelho não é copiado."));
    gtk_widget_set_visible(p.vaziaTexto, !filtrando);
  }
  gtk_widget_set_visible(p.novaConversa, true);
  atualizarBotaoDaEquipe(p);
}

void sincronizarAtendimento(Pagina &p) {
  if (!*p.viva || !p.lugarDoAtendimento) return;
  std::vector<std::string> contas;
  for (const auto &c : MensagensEstado::instance().contas())
    contas.push_back(c.id());
  if (p.atendimento && p.donoDoAtendimento == p.contaZerezi) {
    definirContasDosFiltros(p.atendimento, std::move(contas));
    return;
  }
  // Another person signed in: nothing of the last one's desk stays.
  if (p.atendimento)
    gtk_widget_destroy(std::exchange(p.atendimento, nullptr));
  p.donoDoAtendimento = p.contaZerezi;
  p.filtroAtendimento = FiltroAtendimento::padrao();
  Pagina *pp = &p;
  p.atendimento = FiltrosAtendimento(
      std::move(contas), [pp, viva = std::weak_ptr<bool>(p.viva)](FiltroAtendimento f) {
        auto v = viva.lock();
        if (!v || !*v)
          return;
        pp->filtroAtendimento = std::move(f);
        agendarRepintura(*pp);
      });
  gtk_box_pack_start(GTK_BOX(p.lugarDoAtendimento), p.atendimento, FALSE, FALSE, 0);
}

} // namespace zerezi::mensagens_page_detalhe
