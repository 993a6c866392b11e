// One account's conversations, history and invoices as the account service
// pages them for staff.
#include "tests/fakes/registros_admin_na_conta.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

namespace {

std::string minusculo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string textoDe(const json& r, const char* chave) {
  if (!r.contains(chave) || r[chave].is_null()) return {};
  return r[chave].is_string() ? r[chave].get<std::string>() : r[chave].dump();
}

bool sim(const json& r, const char* chave) { return r.value(chave, false); }

int numeroDe(const std::map<std::string, std::string>& campos, const char* chave, int padrao) {
  auto it = campos.find(chave);
  if (it == campos.end()) return padrao;
  try {
    return std::stoi(it->second);
  } catch (...) {
    return padrao;
  }
}

bool pago(const json& f) { return textoDe(f, "status") == "paid"; }
bool vencida(const json& f) { return textoDe(f, "status") == "expired"; }
bool cancelada(const json& f) {
  const auto s = textoDe(f, "status");
  return s == "canceled" || s == "cancelled";
}
bool pendente(const json& f) { return !pago(f) && !vencida(f) && !cancelada(f) && textoDe(f, "status") != "refunded"; }

bool doPlano(const json& e) {
  const auto c = textoDe(e, "categoria");
  return c == "assinatura" || c == "cobranca";
}

} // namespace

struct RegistrosAdminNaConta::Estado : EquipeNaConta {
  std::map<Lista, std::vector<json>> linhas;
  std::map<Lista, json> extras;
  std::map<std::string, json> recibos;
  struct Falha {
    unsigned status = 0;
    int vezes = 0;
    std::string mensagem;
  };
  std::map<Lista, Falha> falhas;
  Falha falhaDoComprovante;
  std::map<Lista, std::chrono::milliseconds> atrasos;
  std::map<Lista, std::vector<Pedido>> pedidos;
  std::vector<std::string> comprovantes;

  static bool passa(Lista lista, const json& r, const std::string& status) {
    if (status.empty()) return true;
    switch (lista) {
    case Lista::conversas:
      if (status == "ativas") return !sim(r, "arquivada");
      if (status == "arquivadas") return sim(r, "arquivada");
      if (status == "fixadas") return sim(r, "fixada");
      return true;
    case Lista::historico:
      if (status == "plano") return doPlano(r);
      if (status == "conta") {
        const auto c = textoDe(r, "categoria");
        return c != "presente" && c != "aviso" && c != "seguranca" && !doPlano(r);
      }
      return textoDe(r, "categoria") == status;
    case Lista::faturas:
      if (status == "paid") return pago(r);
      if (status == "pending") return pendente(r);
      if (status == "expired") return vencida(r);
      if (status == "canceled") return cancelada(r);
      return textoDe(r, "status") == status;
    }
    return true;
  }

  static bool acha(Lista lista, const json& r, const std::string& q) {
    if (q.empty()) return true;
    static const std::map<Lista, std::vector<const char*>> campos = {
        {Lista::conversas, {"titulo", "pasta", "id"}},
        {Lista::historico, {"titulo", "detalhe", "estado", "ator"}},
        {Lista::faturas, {"id", "plano_nome", "plano", "metodo"}},
    };
    const std::string alvo = minusculo(q);
    for (const char* c : campos.at(lista))
      if (minusculo(textoDe(r, c)).find(alvo) != std::string::npos) return true;
    return false;
  }

  json resumoDe(Lista lista) const {
    const auto& todas = linhas.at(lista);
    auto contar = [&](auto f) { return static_cast<int>(std::count_if(todas.begin(), todas.end(), f)); };
    switch (lista) {
    case Lista::conversas:
      return {{"resumo",
               {{"total", todas.size()},
                {"arquivadas", contar([](const json& r) { return sim(r, "arquivada"); })},
                {"fixadas", contar([](const json& r) { return sim(r, "fixada"); })}}}};
    case Lista::historico:
      return {{"contagens",
               {{"todas", todas.size()},
                {"presente", contar([](const json& r) { return textoDe(r, "categoria") == "presente"; })},
                {"aviso", contar([](const json& r) { return textoDe(r, "categoria") == "aviso"; })},
                {"seguranca", contar([](const json& r) { return textoDe(r, "categoria") == "seguranca"; })},
                {"plano", contar(doPlano)}}}};
    case Lista::faturas:
      return {{"contagens",
               {{"pagas", contar(pago)},
                {"pendentes", contar(pendente)},
                {"vencidas", contar(vencida)},
                {"canceladas", contar(cancelada)}}},
              {"moeda", "BRL"}};
    }
    return json::object();
  }

  RespostaDoServico listar(Lista lista, const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const auto campos = camposDaConsulta(p.consulta);
    pedidos[lista].push_back({campos});
    RespostaDoServico resposta;
    if (auto& f = falhas[lista]; f.vezes > 0) {
      --f.vezes;
      resposta = erro(f.status, f.mensagem);
    } else {
      const std::string q = campos.count("q") ? campos.at("q") : "";
      const std::string status = campos.count("status") ? campos.at("status") : "";
      const int limite = std::clamp(numeroDe(campos, "limite", 10), 1, 100);
      const int pagina = std::max(1, numeroDe(campos, "pagina", 1));
      std::vector<json> achadas;
      for (const json& r : linhas[lista])
        if (passa(lista, r, status) && acha(lista, r, q)) achadas.push_back(r);
      const int total = static_cast<int>(achadas.size());
      const int paginas = std::max(1, (total + limite - 1) / limite);
      json data = json::array();
      for (int i = (pagina - 1) * limite; i < std::min(total, pagina * limite); ++i) data.push_back(achadas[i]);
      json corpo = {{"data", data}, {"paginacao", {{"pagina", pagina}, {"paginas", paginas}, {"total", total}}}};
      corpo.update(resumoDe(lista));
      if (extras.count(lista)) corpo.update(extras[lista]);
      resposta = {200, corpo.dump()};
    }
    resposta.atraso = std::exchange(atrasos[lista], std::chrono::milliseconds{0});
    return resposta;
  }

  RespostaDoServico recibo(const std::string& fatura, const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    comprovantes.push_back(fatura);
    if (falhaDoComprovante.vezes > 0) {
      --falhaDoComprovante.vezes;
      return erro(falhaDoComprovante.status, falhaDoComprovante.mensagem);
    }
    auto it = recibos.find(fatura);
    if (it == recibos.end()) return erro(404, "Comprovante não encontrado.");
    return {200, it->second.dump()};
  }
};

RegistrosAdminNaConta::RegistrosAdminNaConta(ServicoDeConta& servico, std::string conta,
                                             std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  for (Lista l : {Lista::conversas, Lista::historico, Lista::faturas}) e_->linhas[l];
  auto e = e_;
  const std::string base = "/zu/admin/users/" + conta;
  servico.responder("GET", base + "/conversas",
                    [e](const PedidoAoServico& p) { return e->listar(Lista::conversas, p); });
  servico.responder("GET", base + "/historico",
                    [e](const PedidoAoServico& p) { return e->listar(Lista::historico, p); });
  servico.responder("GET", base + "/faturas", [e](const PedidoAoServico& p) { return e->listar(Lista::faturas, p); });
  // Receipts are by invoice: a prefix under this account's invoices, so the
  // exact list route above stays its own.
  const std::string faturas = base + "/faturas/";
  servico.responderPorPrefixo("GET", faturas, [e, faturas](const PedidoAoServico& p) {
    const std::string resto = p.caminho.substr(faturas.size());
    const std::string sufixo = "/comprovante";
    if (resto.size() <= sufixo.size() || resto.compare(resto.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
      return Estado::erro(404, "sem rota");
    return e->recibo(resto.substr(0, resto.size() - sufixo.size()), p);
  });
}

// The routes keep the state alive as long as the service lives.
RegistrosAdminNaConta::~RegistrosAdminNaConta() = default;

void RegistrosAdminNaConta::linha(Lista lista, json linha) { e_->linhas[lista].push_back(std::move(linha)); }

void RegistrosAdminNaConta::comprovante(const std::string& fatura, json recibo) {
  e_->recibos[fatura] = std::move(recibo);
}

void RegistrosAdminNaConta::extras(Lista lista, json membros) { e_->extras[lista] = std::move(membros); }

void RegistrosAdminNaConta::falhar(Lista lista, unsigned status, int vezes, std::string mensagem) {
  e_->falhas[lista] = {status, vezes, std::move(mensagem)};
}

void RegistrosAdminNaConta::falharComprovante(unsigned status, std::string mensagem) {
  e_->falhaDoComprovante = {status, 1, std::move(mensagem)};
}

void RegistrosAdminNaConta::atrasar(Lista lista, std::chrono::milliseconds atraso) { e_->atrasos[lista] = atraso; }

std::vector<RegistrosAdminNaConta::Pedido> RegistrosAdminNaConta::pedidos(Lista lista) const {
  auto it = e_->pedidos.find(lista);
  return it == e_->pedidos.end() ? std::vector<Pedido>{} : it->second;
}

std::vector<std::string> RegistrosAdminNaConta::comprovantesPedidos() const { return e_->comprovantes; }

int RegistrosAdminNaConta::recusas() const { return e_->recusas; }

void RegistrosAdminNaConta::exemplos() {
  const long agora = static_cast<long>(std::time(nullptr));
  const char* titulos[] = {"Roteiro da viagem a Lisboa", "Planilha de custos do trimestre", "Revisão do contrato",
                           "Ideias para o aniversário", "Script de backup do servidor", "Receita de pão de fermentação",
                           "Estudo de caso: logística", "Tradução do manual"};
  const char* modelos[] = {"zu-pro", "zu-rapido", "brenlo-coder", ""};
  const char* pastas[] = {"Trabalho", "Pessoal", "", "Projetos"};
  for (int i = 0; i < 34; ++i) {
    json c = {{"id", "conv-" + std::to_string(1000 + i)},
              {"titulo", std::string(titulos[i % 8]) + (i >= 8 ? " (" + std::to_string(i / 8 + 1) + ")" : "")},
              {"atualizado_em", agora - i * 5400L},
              {"mensagens", 3 + (i * 7) % 120},
              {"modelo", modelos[i % 4]},
              {"pasta", pastas[i % 4]},
              {"arquivada", i % 5 == 4},
              {"fixada", i % 7 == 0}};
    if (i == 13) c.erase("titulo");
    linha(Lista::conversas, c);
  }
  struct Evento {
    const char* categoria;
    const char* titulo;
    const char* detalhe;
    const char* estado;
    const char* ator;
  };
  const Evento eventos[] = {
      {"conta", "Conta criada", "Cadastro pelo aplicativo para computador.", "ativa", ""},
      {"presente", "Redefinições de uso presenteadas", "2 redefinições completas, válidas por 30 dias.", "aplicado",
       "equipe@tamsel.com"},
      {"aviso", "Aviso enviado", "Sua fatura de março já está disponível.", "não lido", "equipe@tamsel.com"},
      {"seguranca", "Senha trocada", "Troca pedida pela própria pessoa a partir do link enviado.", "concluído", ""},
      {"assinatura", "Plano Pro assinado", "Renovação mensal no cartão final 4242.", "ativa", ""},
      {"cobranca", "Cobrança vencida", "A cobrança de fevereiro venceu sem pagamento.", "vencida", ""},
      {"aviso", "Aviso lido", "Manutenção programada no domingo.", "lido", "suporte@tamsel.com"},
      {"cobranca", "Pagamento aguardando", "Pix gerado, aguardando confirmação do banco.", "aguardando", ""},
  };
  for (int i = 0; i < 40; ++i) {
    const Evento& ev = eventos[i % 8];
    linha(Lista::historico, {{"id", "ev-" + std::to_string(i)},
                             {"categoria", ev.categoria},
                             {"titulo", ev.titulo},
                             {"detalhe", ev.detalhe},
                             {"estado", ev.estado},
                             {"ator", ev.ator},
                             {"criado_em", agora - i * 86400L / 2}});
  }
  const char* estados[] = {"paid", "paid", "pending", "expired", "canceled", "paid", "refunded"};
  for (int i = 0; i < 30; ++i) {
    const std::string id = "fat_" + std::to_string(202400000 + i) + "abcdef";
    const std::string status = estados[i % 7];
    const bool pix = i % 3 == 0;
    linha(Lista::faturas, {{"id", id},
                           {"status", status},
                           {"metodo", pix ? "pix" : "cartao"},
                           {"plano", i % 2 ? "pro" : "plus"},
                           {"plano_nome", i % 2 ? "Zerezi Pro" : "Zerezi Plus"},
                           {"valor_centavos", i % 2 ? 9990 : 4990},
                           {"criado_em", agora - i * 2592000L},
                           {"pago_em", status == "paid" ? json(agora - i * 2592000L + 3600) : json(nullptr)}});
    if (status == "paid")
      comprovante(id, {{"numero", "REC-" + std::to_string(8800 + i)},
                       {"produto", "Zerezi"},
                       {"plano_nome", i % 2 ? "Zerezi Pro" : "Zerezi Plus"},
                       {"valor_centavos", i % 2 ? 9990 : 4990},
                       {"metodo", pix ? "pix" : "cartao"},
                       {"pago_em", agora - i * 2592000L + 3600},
                       {"emitente", "Tamsel Tecnologia Ltda. · CNPJ 00.000.000/0001-00"}});
  }
  extras(Lista::faturas, {{"assinatura", {{"cancelada", true}}}});
}

} // namespace fakes
