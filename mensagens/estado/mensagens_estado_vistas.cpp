// Open conversations, read marks, typing and the inbox's desktop notices.
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/mensagens_estado_dados.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "mensagens/estado/registros_mensagens.hpp"

namespace zerezi {

using nlohmann::json;

namespace vistas_de_mensagens_detalhe {

inline constexpr double kDigitacaoVale = 4.0;
inline constexpr double kRepeteDigitacao = 3.0;

bool publica(const ContaMensageiro& conta) {
  const std::string papel = conta.papel();
  return papel == "dono" || papel == "administrar" || papel == "responder";
}

// Typing is shown to the account's other users; a lost one only shows late.
base::Tarefa<void> publicarDigitacao(SessaoDeMensagens sessao, std::string conta, std::string conversa, bool ativo,
                                     std::string estado, std::string ultima) {
  try {
    json corpo{{"ativo", ativo}, {"estado", estado}};
    if (!ultima.empty()) corpo["ultima"] = ultima;
    const std::string caminho = "/conta/" + componenteDaUriMensagens(conta) + "/conversa/" +
                                componenteDaUriMensagens(conversa) + "/respondendo";
    auto acao = [caminho, corpo] { return MensagensApi::pedir("POST", caminho, corpo); };
    auto pedido = MensagensApi::executarNaSessao(sessao, acao);
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
  }
}

} // namespace vistas_de_mensagens_detalhe

base::Tarefa<void> MensagensEstado::abrir(std::string conta, std::string conversa, const SessaoDeMensagens& sessao,
                                          const void* vista) {
  const SessaoDeMensagens s = sessao;
  try {
    s.conferir();
    auto abertura = banco(&s);
    auto b = co_await std::move(abertura);
    std::optional<ConversaMsg> guardada;
    if (b) {
      auto leitura = b->conversa(conta, conversa);
      guardada = co_await std::move(leitura);
    }
    s.conferir();
    if (!this->contaMensageiro(conta)) co_return;
    if (!vista) {
      d_->contaPrincipal = conta;
      d_->conversaPrincipal = conversa;
    } else {
      d_->vistasAbertas.insert_or_assign(vista, Dados::Vista{conta, conversa, s});
    }
    if (!b || !guardada || guardada->naoLidas <= 0) co_return;
    auto zerar = b->zerarNaoLidas(conta, conversa);
    co_await std::move(zerar);
    s.conferir();
    if (const ContaMensageiro* c = this->contaMensageiro(conta); c && !guardada->ultimaEntradaId.empty())
      base::disparar(mensagens_estado_detalhe::relatarLeitura(s, *c, conversa, guardada->ultimaEntradaId,
                                                                 d_->aparelho),
                     "marcar lida no canal");
    auto recontagem = _recontar(nullptr, &s);
    co_await std::move(recontagem);
    s.conferir();
    avisarMudanca();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (s.atual()) throw;
  }
}

void MensagensEstado::fechar(std::string_view conta, std::string_view conversa, const void* vista) {
  if (!vista) {
    if (d_->contaPrincipal == conta && d_->conversaPrincipal == conversa) {
      d_->contaPrincipal.reset();
      d_->conversaPrincipal.reset();
    }
    return;
  }
  const auto it = d_->vistasAbertas.find(vista);
  if (it != d_->vistasAbertas.end() && it->second.conta == conta && it->second.conversa == conversa)
    d_->vistasAbertas.erase(it);
}

bool MensagensEstado::estaAberta(std::string_view conta, std::string_view conversa) const {
  if (d_->contaPrincipal == conta && d_->conversaPrincipal == conversa) return true;
  for (const auto& [vista, aberta] : d_->vistasAbertas)
    if (aberta.conta == conta && aberta.conversa == conversa) return true;
  return false;
}

base::Tarefa<void> MensagensEstado::marcarLeituraLocal(std::string conta, std::string conversa, bool lida,
                                                       const SessaoDeMensagens& sessao) {
  const SessaoDeMensagens s = sessao;
  s.conferir();
  if (!this->contaMensageiro(conta)) co_return;
  auto abertura = banco(&s);
  auto b = co_await std::move(abertura);
  s.conferir();
  if (!b || b->dono() != s.conta()) co_return;
  if (lida) {
    auto zerar = b->zerarNaoLidas(conta, conversa);
    co_await std::move(zerar);
  } else {
    auto marcar = b->marcarNaoLida(conta, conversa);
    co_await std::move(marcar);
  }
  s.conferir();
  auto recontagem = _recontar(nullptr, &s);
  co_await std::move(recontagem);
  avisarMudanca();
}

void MensagensEstado::digitandoDaVista(const void* vista, std::string conta, std::string conversa, bool ativo,
                                       std::string estado, const SessaoDeMensagens& sessao, std::string ultima) {
  const ContaMensageiro* c = this->contaMensageiro(conta);
  const bool valido = ativo && sessao.atual() && c && vistas_de_mensagens_detalhe::publica(*c);
  auto& locais = d_->digitacoesLocais;
  auto it = std::find_if(locais.begin(), locais.end(), [vista](const auto& r) { return r.vista == vista; });
  if (valido) {
    Dados::DigitacaoLocal registro{vista, *c, std::move(conversa), std::move(estado), sessao, std::move(ultima),
                                   d_->agora() + vistas_de_mensagens_detalhe::kDigitacaoVale};
    if (it != locais.end())
      *it = std::move(registro);
    else
      locais.push_back(std::move(registro));
  } else if (it != locais.end()) {
    locais.erase(it);
  }
  _conferirDigitacoesLocais();
  if (!d_->digitacoesLocais.empty() && !d_->conferenciaDasDigitacoes) {
    base::Cancelamento parada;
    d_->conferenciaDasDigitacoes = parada;
    auto vigia = [](MensagensEstado* self, base::Cancelamento parada) -> base::Tarefa<void> {
      try {
        while (!parada.cancelado()) {
          auto espera = self->d_->esperar(std::chrono::seconds(1), parada);
          co_await std::move(espera);
          if (parada.cancelado()) co_return;
          self->_conferirDigitacoesLocais();
        }
      } catch (const base::TarefaCancelada&) {
      }
    };
    base::disparar(vigia(this, parada), "digitação de Mensagens");
  }
}

void MensagensEstado::pararDigitacaoDaVista(const void* vista) {
  std::erase_if(d_->digitacoesLocais, [vista](const auto& r) { return r.vista == vista; });
  _conferirDigitacoesLocais();
}

void MensagensEstado::_conferirDigitacoesLocais() {
  const double agora = d_->agora();
  auto valeAinda = [this](const ContaMensageiro& c, const SessaoDeMensagens& s) {
    const ContaMensageiro* atual = contaMensageiro(c.id());
    return s.atual() && atual && vistas_de_mensagens_detalhe::publica(*atual);
  };
  std::erase_if(d_->digitacoesLocais,
                [&](const Dados::DigitacaoLocal& r) { return !valeAinda(r.conta, r.sessao) || r.vence <= agora; });

  using Chave = std::pair<std::string, std::string>;
  std::map<Chave, const Dados::DigitacaoLocal*> queridas;
  std::vector<Chave> ordem;
  for (const auto& r : d_->digitacoesLocais) {
    const Chave k{r.conta.id(), r.conversa};
    auto [it, novo] = queridas.try_emplace(k, &r);
    if (novo)
      ordem.push_back(k);
    else if (r.estado == "gravando")
      it->second = &r;
  }

  const auto publicadas = d_->digitacoesPublicadas;
  for (const auto& [k, p] : publicadas) {
    if (queridas.contains(k)) continue;
    d_->digitacoesPublicadas.erase(k);
    if (valeAinda(p.conta, p.sessao))
      base::disparar(vistas_de_mensagens_detalhe::publicarDigitacao(p.sessao, k.first, k.second, false, "digitando", ""),
                     "parar a digitação");
  }
  for (const auto& k : ordem) {
    const Dados::DigitacaoLocal& r = *queridas.at(k);
    if (auto it = d_->digitacoesPublicadas.find(k); it != d_->digitacoesPublicadas.end() &&
                                                    it->second.estado == r.estado &&
                                                    agora - it->second.em < vistas_de_mensagens_detalhe::kRepeteDigitacao)
      continue;
    d_->digitacoesPublicadas.insert_or_assign(k, Dados::Publicada{r.conta, r.conversa, agora, r.estado, r.sessao});
    base::disparar(vistas_de_mensagens_detalhe::publicarDigitacao(r.sessao, k.first, k.second, true, r.estado, r.ultima),
                   "publicar a digitação");
  }
  if (d_->digitacoesLocais.empty() && d_->conferenciaDasDigitacoes) {
    d_->conferenciaDasDigitacoes->cancelar();
    d_->conferenciaDasDigitacoes.reset();
  }
}

void MensagensEstado::_avisarNoDesktop(const json& evento, const std::string& idDaConta) {
  namespace av = avisos_de_mensagens;
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  if (!sessao.atual() || sessao.conta() != idDaConta || mensagens_estado_detalhe::contaAtual() != idDaConta) return;
  const auto& g = d_->ganchos;
  if (g.emPrimeiroPlano && g.emPrimeiroPlano()) return;
  if (g.avisosLigados && !g.avisosLigados()) return;
  const std::string conta = base::campo::texto(evento, "conta");
  const std::string conversa = base::campo::texto(evento, "conversa");
  if (!this->contaMensageiro(conta) || av::retido(evento)) return;
  if (!av::naJanela(evento, d_->agora())) return;
  if (!d_->avisosDados.guardar(av::chaveDoAviso(idDaConta, evento))) return;
  AvisoDeMensagens aviso;
  aviso.chave = conta + "/" + conversa;
  aviso.id = av::idDaConversa("canal:" + aviso.chave);
  aviso.titulo = av::nomeDoAviso(evento);
  aviso.texto = base::campo::texto(evento, "texto");
  aviso.selo = av::seloDaConta(conta);
  aviso.foto = av::fotoDoAviso(evento);
  aviso.link = av::linkDaConversa(conta, conversa);
  d_->linksDosAvisos.insert_or_assign(aviso.id, std::make_pair(aviso.link, idDaConta));
  if (g.avisar) g.avisar(std::move(aviso));
}

std::optional<std::string> MensagensEstado::linkDoAviso(std::int64_t id) const {
  const auto it = d_->linksDosAvisos.find(id);
  if (it == d_->linksDosAvisos.end()) return std::nullopt;
  if (mensagens_estado_detalhe::contaAtual() != it->second.second) return std::nullopt;
  return it->second.first;
}

} // namespace zerezi
