#include "app/projetos/conexoes_na_nuvem.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/familias/espaco_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/lugares_trabalho/lista_de_lugares.hpp"
#include "core/lugares_trabalho/lugares_trabalho.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/credencial_ssh_nuvem.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

constexpr const char* kDonoNuvem = "zerezi";
constexpr const char* kFalhaDaNuvem = "Não foi possível conectar. Revise a configuração.";

std::string aparadoDaNuvem(std::string s) {
  const auto branco = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), branco));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), branco).base(), s.end());
  return s;
}

std::string minusculoDaNuvem(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// A field as text the way the service's numbers and texts both read.
std::string textoDaSessao(const json& sessao, const char* campo) {
  const auto it = sessao.find(campo);
  if (it == sessao.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string chaveDoEndereco(const std::string& usuario, const std::string& host, int porta) {
  return "endpoint:" + usuario + "@" + minusculoDaNuvem(aparadoDaNuvem(host)) + ":" + std::to_string(porta);
}

// The lookups of the places list over these sessions and the registry.
ListaDeLugares lugaresDaNuvem(const json* sessoes) {
  FontesDosLugares f;
  f.projetos = &Projetos::instance();
  f.sessoes = sessoes;
  return ListaDeLugares(std::move(f));
}

bool apontaParaOProjeto(const json& sessao, const Projeto& p) {
  return sessaoSshDoDestino(sessao, p.host, p.porta, p.usuario);
}

// The registry record itself, not one read before a reload.
bool aindaRegistrado(const Projeto& projeto) {
  const json esperado = projeto.toJson();
  for (const auto& p : Projetos::instance().comNome(projeto.nome))
    if (p.toJson() == esperado) return true;
  return false;
}

} // namespace

json sessoesDaNuvemPorChave(const json& resposta) {
  json r = json::object();
  const json* dados = nullptr;
  if (resposta.is_object()) {
    const auto it = resposta.find("data");
    if (it != resposta.end() && it->is_array()) dados = &*it;
  }
  if (!dados) return r;
  for (const auto& s : *dados) {
    if (!s.is_object()) continue;
    const std::string id = aparadoDaNuvem(textoDaSessao(s, "conexao_id"));
    if (!id.empty()) r[id] = s;
    const std::string host = minusculoDaNuvem(aparadoDaNuvem(textoDaSessao(s, "host")));
    const std::string usuario = textoDaSessao(s, "usuario");
    int porta = 22;
    if (const auto it = s.find("porta"); it != s.end() && it->is_number()) porta = it->get<int>();
    if (!host.empty() && !usuario.empty()) r[chaveDoEndereco(usuario, host, porta)] = s;
  }
  return r;
}

ConexoesNaNuvem::ConexoesNaNuvem(AppState& estado, GanchosDaNuvem ganchos)
    : estado_(estado), ganchos_(std::move(ganchos)), sessoes_(std::make_shared<json>(json::object())),
      contaVista_(contaId()) {}

ConexoesNaNuvem::~ConexoesNaNuvem() = default;

std::optional<std::string> ConexoesNaNuvem::contaId() const {
  const auto& conta = sincronizacaoDaConta(estado_).conta;
  if (!conta) return std::nullopt;
  return conta->id;
}

GuardaDaContaRemota ConexoesNaNuvem::guarda() const { return projetosRemotos(estado_)._guardaDaConta(); }

void ConexoesNaNuvem::avisar(const char* texto) const {
  if (ganchos_.avisar) ganchos_.avisar(t(texto));
}

bool ConexoesNaNuvem::contaMudou() {
  const auto agora = contaId();
  if (agora == contaVista_) return false;
  contaVista_ = agora;
  *sessoes_ = json::object();
  return true;
}

base::Tarefa<void> ConexoesNaNuvem::olhar() {
  const int minha = ++geracao_;
  const auto conta = contaId();
  contaVista_ = conta;
  carregando_ = true;
  if (ganchos_.mudou) ganchos_.mudou();
  try {
    const ProviderProfile* p = sincronizacaoDaConta(estado_).syncProvider();
    if (p) {
      const std::string base = p->baseUrl;
      auto leitura = provedoresEMotores(estado_).keyOf(p->id());
      const std::string chave = co_await std::move(leitura);
      ZiVidu cliente{base, chave};
      auto pedido = cliente.nuvemSessoes();
      const json resposta = co_await std::move(pedido);
      json novas = sessoesDaNuvemPorChave(resposta);
      if (contaId() == conta && geracao_ == minha) {
        *sessoes_ = std::move(novas);
        if (ganchos_.mudou) ganchos_.mudou();
      }
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // Silent: the sessions shown would be stale.
    if (geracao_ == minha && contaId() == conta) {
      *sessoes_ = json::object();
      if (ganchos_.mudou) ganchos_.mudou();
    }
  }
  if (geracao_ == minha) {
    carregando_ = false;
    if (ganchos_.mudou) ganchos_.mudou();
  }
}

bool ConexoesNaNuvem::liberada(const Projeto& projeto) const {
  if (!aindaRegistrado(projeto)) {
    avisar("A conta mudou durante a conexão. Conecte novamente.");
    return false;
  }
  if (lugaresDaNuvem(sessoes_.get()).referenciaAmbigua(projeto)) {
    avisar("A referência desta conexão é ambígua. O acesso pela nuvem foi bloqueado.");
    return false;
  }
  return true;
}

const json* ConexoesNaNuvem::sessaoDe(const Projeto& projeto) const {
  return lugaresDaNuvem(sessoes_.get()).sessaoDe(projeto);
}

base::Tarefa<void> ConexoesNaNuvem::trocarDono(Projeto projeto, std::string dono) {
  json j = projeto.toJson();
  j["dono"] = dono;
  Projeto copia = Projeto::fromJson(j);
  copia.ficha = projeto.ficha;
  auto registro = Projetos::instance().registrarSemAbrir(std::move(copia));
  co_await std::move(registro);
  // The account's other devices learn the new owner.
  auto sincronia = espacoDaConta(estado_).sincronizarEspaco();
  co_await std::move(sincronia);
  if (ganchos_.mudou) ganchos_.mudou();
}

base::Tarefa<void> ConexoesNaNuvem::porNaNuvem(Projeto projeto) {
  const GuardaDaContaRemota antes = guarda();
  if (!liberada(projeto)) co_return;
  const ProviderProfile* p = sincronizacaoDaConta(estado_).syncProvider();
  if (!p) {
    avisar("Entre na sua conta para o Zerezi poder segurar a conexão.");
    co_return;
  }
  const std::string base = p->baseUrl;
  const std::string idDoProvedor = p->id();
  auto leitura = provedoresEMotores(estado_).keyOf(idDoProvedor);
  const std::string chaveDaConta = co_await std::move(leitura);
  if (guarda() != antes) co_return;
  ZiVidu cliente{base, chaveDaConta};

  std::optional<std::string> senhaLocal;
  if (Terminal* t = Terminais::instance().conectadoEm(projeto.host, projeto.usuario, projeto.porta))
    senhaLocal = t->senhaDaChave;
  auto busca = localizarCredencialSshNuvem(cliente.nuvemChaveLigada(), projeto, senhaLocal, &nucleo(estado_).store);
  CredencialSshNuvem credencial = co_await std::move(busca);
  if (guarda() != antes || !ganchos_.confirmarChave) co_return;

  const std::string destino = projeto.usuario + "@" + projeto.host + ":" + std::to_string(projeto.porta);
  // Nothing leaves this device before the person has read where the key goes.
  auto pergunta = ganchos_.confirmarChave(destino, std::move(credencial));
  const std::optional<ChaveParaANuvem> confirmada = co_await std::move(pergunta);
  if (!confirmada || guarda() != antes) co_return;

  try {
    auto ligar = cliente.nuvemLigar(confirmada->chavePem, projeto.referenciaCofreSsh(), projeto.host, projeto.porta,
                                    confirmada->senha, projeto.usuario);
    co_await std::move(ligar);
    if (guarda() != antes) co_return;
    auto troca = trocarDono(projeto, kDonoNuvem);
    co_await std::move(troca);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    avisar(kFalhaDaNuvem);
    co_return;
  }
  avisar("Pronto: a nuvem segura esta conexão.");
  auto refresco = olhar();
  co_await std::move(refresco);
}

base::Tarefa<bool> ConexoesNaNuvem::tirarDaNuvem(Projeto projeto, bool calado) {
  const GuardaDaContaRemota antes = guarda();
  if (!liberada(projeto)) co_return false;
  if (!sessaoDe(projeto)) {
    // The session may be newer than the last refresh.
    auto refresco = olhar();
    co_await std::move(refresco);
  }
  if (guarda() != antes || !liberada(projeto)) co_return false;
  const auto sessao = sessaoDe(projeto);
  if (!sessao) {
    if (!calado) avisar(kFalhaDaNuvem);
    co_return false;
  }
  const ProviderProfile* p = sincronizacaoDaConta(estado_).syncProvider();
  if (!p) co_return false;
  const std::string base = p->baseUrl;
  const std::string idDoProvedor = p->id();
  const std::string conexaoId = textoDaSessao(*sessao, "conexao_id");
  try {
    auto leitura = provedoresEMotores(estado_).keyOf(idDoProvedor);
    const std::string chaveDaConta = co_await std::move(leitura);
    if (guarda() != antes) co_return false;
    ZiVidu cliente{base, chaveDaConta};
    auto desligar = cliente.nuvemDesligar(conexaoId);
    co_await std::move(desligar);
    if (guarda() != antes) co_return false;
    auto troca = trocarDono(projeto, Projetos::esteAparelho());
    co_await std::move(troca);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    if (!calado) avisar(kFalhaDaNuvem);
    co_return false;
  }
  if (!calado) avisar("A conexão voltou a ser deste aparelho, e a chave saiu do servidor.");
  auto refresco = olhar();
  co_await std::move(refresco);
  co_return true;
}

base::Tarefa<void> ConexoesNaNuvem::anexar(Projeto projeto, json sessao) {
  if (!liberada(projeto)) co_return;
  if (!apontaParaOProjeto(sessao, projeto)) {
    avisar(kFalhaDaNuvem);
    co_return;
  }
  if (!sincronizacaoDaConta(estado_).syncProvider()) {
    if (ganchos_.conectarDireto) {
      auto direto = ganchos_.conectarDireto(projeto);
      co_await std::move(direto);
    }
    co_return;
  }
  std::string conexaoId = aparadoDaNuvem(textoDaSessao(sessao, "conexao_id"));
  if (conexaoId.empty()) conexaoId = projeto.nome;
  if (ganchos_.abrirSessao) {
    auto sessaoAberta = ganchos_.abrirSessao(conexaoId, projeto.usuario + "@" + projeto.host);
    co_await std::move(sessaoAberta);
  }
  auto refresco = olhar();
  co_await std::move(refresco);
}

} // namespace zerezi
