// The live activity route as the account service answers staff.
#include "tests/fakes/atividade_admin_na_conta.hpp"

#include <algorithm>
#include <ctime>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

struct AtividadeAdminNaConta::Estado : EquipeNaConta {
  json dados = json::object();
  std::vector<int> contagens;
  std::size_t proximaContagem = 0;
  unsigned statusDaFalha = 0;
  int falhas = 0;
  std::chrono::milliseconds atraso{0};
  std::chrono::milliseconds proximoAtraso{0};
  std::vector<int> dias;
  bool mudar = false;

  RespostaDoServico responder(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const auto campos = camposDaConsulta(p.consulta);
    dias.push_back(campos.count("dias") ? std::atoi(campos.at("dias").c_str()) : 0);
    RespostaDoServico r;
    r.atraso = proximoAtraso.count() > 0 ? std::exchange(proximoAtraso, std::chrono::milliseconds{0}) : atraso;
    if (falhas > 0) {
      --falhas;
      RespostaDoServico e = erro(statusDaFalha, "Falha ao ler a atividade.");
      e.atraso = r.atraso;
      return e;
    }
    json d = dados;
    if (!contagens.empty()) {
      const int n = contagens[std::min(proximaContagem, contagens.size() - 1)];
      ++proximaContagem;
      if (!d.is_object()) d = json::object();
      d["resumo"]["usuarios_online"] = n;
      if (d.contains("data") && d["data"].is_array() && d["data"].size() > static_cast<std::size_t>(n))
        d["data"].erase(d["data"].begin() + n, d["data"].end());
    }
    if (mudar && d.contains("data") && d["data"].is_array()) {
      const long long passo = static_cast<long long>(dias.size());
      long long i = 0;
      for (json& c : d["data"]) {
        const long long mais = passo * ((i * 7919) % 97 + 1) * 13;
        c["tokens_hoje"] = c.value("tokens_hoje", 0LL) + mais;
        c["tokens_periodo"] = c.value("tokens_periodo", 0LL) + mais;
        c["segundos_online"] = c.value("segundos_online", 0LL) + passo * 10;
        ++i;
      }
    }
    r.corpo = d.dump();
    return r;
  }
};

AtividadeAdminNaConta::AtividadeAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responder("GET", "/zu/admin/atividade", [e](const PedidoAoServico& p) { return e->responder(p); });
}

// The route keeps the state alive as long as the service lives.
AtividadeAdminNaConta::~AtividadeAdminNaConta() = default;

void AtividadeAdminNaConta::snapshot(json dados) { e_->dados = std::move(dados); }

void AtividadeAdminNaConta::online(std::vector<int> contagens) {
  e_->contagens = std::move(contagens);
  e_->proximaContagem = 0;
}

void AtividadeAdminNaConta::falhar(unsigned status, int vezes) {
  e_->statusDaFalha = status;
  e_->falhas = vezes;
}

void AtividadeAdminNaConta::mudarACadaPedido() { e_->mudar = true; }

void AtividadeAdminNaConta::atrasarProxima(std::chrono::milliseconds atraso) { e_->proximoAtraso = atraso; }

void AtividadeAdminNaConta::atrasar(std::chrono::milliseconds atraso) { e_->atraso = atraso; }

int AtividadeAdminNaConta::pedidos() const { return static_cast<int>(e_->dias.size()); }

std::vector<int> AtividadeAdminNaConta::diasPedidos() const { return e_->dias; }

int AtividadeAdminNaConta::recusas() const { return e_->recusas; }

json AtividadeAdminNaConta::exemplo(int quantas) {
  static const char* nomes[] = {"Ana Souza", "Bruno Lima",  "Carla Dias",   "Diego Rocha", "Eva Martins",
                                "Fábio Alves", "Gabi Torres", "Hugo Pereira", "Iara Nunes",  "João Vieira"};
  static const char* categorias[] = {"real", "real", "real", "visitante", "real", "qa_interno",
                                     "real", "revisao_loja", "real", "equipe"};
  static const char* planos[] = {"Zerezi Pro", "Grátis", "Zerezi Max", "Zerezi Plus", "Grátis", "admin"};
  static const char* plataformas[] = {"Linux", "Windows", "macOS", "Android", "iOS", "Web"};
  static const char* linguagens[] = {"C++", "Python", "TypeScript", "Rust", "Go", "Kotlin", "Swift", "Java",
                                     "Dart", "PHP"};
  const long long agora = static_cast<long long>(std::time(nullptr));
  json data = json::array();
  long long tokensHoje = 0, aparelhos = 0;
  for (int i = 0; i < quantas; ++i) {
    const int k = i % 10;
    const std::string sufixo = i < 10 ? "" : " " + std::to_string(i / 10 + 1);
    json ambientes = json::array({{{"plataforma", plataformas[i % 6]}, {"versao", "2.4." + std::to_string(i % 3)}}});
    if (i % 4 == 0) ambientes.push_back({{"plataforma", plataformas[(i + 2) % 6]}, {"versao", "2.3.9"}, {"quantidade", 2}});
    json langs = json::array();
    for (int j = 0; j < 1 + i % 4; ++j)
      langs.push_back({{"linguagem", linguagens[(i + j * 3) % 10]}, {"arquivos", 12 + (i * 37 + j * 11) % 900}});
    const long long hoje = 1500 + (static_cast<long long>(i) * 7919) % 240000;
    const int nAparelhos = 1 + (i % 4 == 0);
    tokensHoje += hoje;
    aparelhos += nAparelhos;
    std::string email = nomes[k];
    std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return c == ' ' ? '.' : c; });
    data.push_back({{"nome", std::string(nomes[k]) + sufixo},
                    {"email", "pessoa" + std::to_string(i) + "@exemplo.com"},
                    {"categoria", categorias[k]},
                    {"plano", planos[i % 6]},
                    {"segundos_online", 40 + (i * 613) % 20000},
                    {"aparelhos_online", nAparelhos},
                    {"tokens_hoje", hoje},
                    {"tokens_periodo", hoje * 9 + i * 1000},
                    {"chamadas_periodo", 10 + i * 3},
                    {"vista_em", agora - (i % 50)},
                    {"ambientes", ambientes},
                    {"linguagens", langs}});
  }
  json modelos = json::array();
  const std::pair<const char*, const char*> ms[] = {
      {"Claude Sonnet", "claude-sonnet-4"}, {"GPT-5", "gpt-5"},          {"Gemini Pro", "gemini-2.5-pro"},
      {"DeepSeek V3", "deepseek-chat"},     {"Qwen Coder", "qwen3-coder"}, {"Mistral Large", "mistral-large"},
      {"Llama 4", "llama-4-maverick"}};
  long long total = 9'800'000;
  for (const auto& [n, m] : ms) {
    modelos.push_back({{"nome", n}, {"modelo", m}, {"total", total}, {"chamadas", total / 2100},
                       {"usuarios", total / 180000}, {"visitante_chamadas", total > 5'000'000 ? 42 : 0}});
    total = total * 3 / 5;
  }
  json langs = json::array();
  long long usuarios = 140;
  for (const char* l : linguagens) {
    langs.push_back({{"linguagem", l}, {"usuarios", usuarios}, {"arquivos", usuarios * 53}});
    usuarios = usuarios * 3 / 4;
  }
  return {{"atualizado_em", agora},
          {"visor", {{"mascarar_padrao", true}}},
          {"resumo",
           {{"usuarios_online", quantas},
            {"visitantes_online", 3},
            {"aparelhos_online", aparelhos},
            {"tokens_hoje", tokensHoje}}},
          {"data", data},
          {"modelos", modelos},
          {"linguagens", langs}};
}

void AtividadeAdminNaConta::exemplos() { snapshot(exemplo(12)); }

} // namespace fakes
