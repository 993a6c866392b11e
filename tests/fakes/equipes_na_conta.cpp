// The team service's routes and state: the access list, the teams with their
// settings and members, blocking, and the test-facing reads and writes.
#include "tests/fakes/equipes_na_conta.hpp"

#include <glib.h>

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

namespace equipes_na_conta_detalhe {

const char* const kRaiz = "/zu/equipe";
const char* const kPermissoes[] = {"cria_canal", "cria_grupo", "compartilha"};

std::vector<std::string> partesDe(std::string_view caminho) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < caminho.size()) {
    const std::size_t fim = std::min(caminho.find('/', i), caminho.size());
    if (fim > i) r.emplace_back(caminho.substr(i, fim - i));
    i = fim + 1;
  }
  return r;
}

bool cor(const json& v) {
  static const std::regex hex("^#[0-9A-Fa-f]{6}$");
  return v.is_string() && (v.get<std::string>().empty() || std::regex_match(v.get<std::string>(), hex));
}

bool inteiro(const json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

} // namespace equipes_na_conta_detalhe

namespace ed = equipes_na_conta_detalhe;

// ---- shared pieces ----

RespostaDoServico EquipesNaConta::Estado::erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
  return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
}
RespostaDoServico EquipesNaConta::Estado::soAdmin() {
  return erro(403, "sem_permissao", "Só o dono ou um admin pode fazer isso.");
}
RespostaDoServico EquipesNaConta::Estado::soDono() {
  return erro(403, "sem_permissao", "Só o dono da equipe pode fazer isso.");
}
RespostaDoServico EquipesNaConta::Estado::invalido(const std::string& mensagem) {
  return erro(400, "pedido_invalido", mensagem);
}
RespostaDoServico EquipesNaConta::Estado::naoEncontrado(const std::string& tipo, const std::string& mensagem) {
  return erro(404, tipo, mensagem);
}
RespostaDoServico EquipesNaConta::Estado::conflito(const std::string& mensagem) {
  return erro(409, "conflito", mensagem);
}

std::string EquipesNaConta::Estado::aparado(std::string_view texto) {
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!texto.empty() && branco(texto.front())) texto.remove_prefix(1);
  while (!texto.empty() && branco(texto.back())) texto.remove_suffix(1);
  return std::string(texto);
}

void EquipesNaConta::Estado::tirar(json& lista, const char* chave, const std::string& valor) {
  lista.erase(std::remove_if(lista.begin(), lista.end(),
                             [&](const json& x) { return x.is_object() && x.value(chave, "") == valor; }),
              lista.end());
}

std::int64_t EquipesNaConta::Estado::agora() const {
  return relogio != 0 ? relogio : g_get_real_time() / G_USEC_PER_SEC;
}

std::string EquipesNaConta::Estado::novoId() {
  char b[33];
  g_snprintf(b, sizeof b, "%016llx%016llx", static_cast<unsigned long long>(sorteio()),
             static_cast<unsigned long long>(sorteio()));
  return b;
}

std::string EquipesNaConta::Estado::novoToken() {
  static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string t;
  for (int i = 0; i < 40; ++i) t += kLetras[sorteio() % 64];
  return t;
}

std::string EquipesNaConta::Estado::nomeDe(const std::string& usuario) const {
  auto it = pessoas.find(usuario);
  return it == pessoas.end() ? std::string() : it->second.nome;
}

EquipesNaConta::Estado::Equipe* EquipesNaConta::Estado::achar(const std::string& id) {
  auto it = equipes.find(id);
  return it == equipes.end() ? nullptr : &it->second;
}
const EquipesNaConta::Estado::Equipe* EquipesNaConta::Estado::achar(const std::string& id) const {
  auto it = equipes.find(id);
  return it == equipes.end() ? nullptr : &it->second;
}

json* EquipesNaConta::Estado::membroDe(Equipe& e, const std::string& usuario) {
  for (auto& m : e.registro["membros"])
    if (m.value("user_id", "") == usuario) return &m;
  return nullptr;
}
const json* EquipesNaConta::Estado::membroDe(const Equipe& e, const std::string& usuario) const {
  for (const auto& m : e.registro.at("membros"))
    if (m.value("user_id", "") == usuario) return &m;
  return nullptr;
}

std::string EquipesNaConta::Estado::papelDe(const Equipe& e, const std::string& usuario) const {
  const json* m = membroDe(e, usuario);
  return m ? m->value("papel", "membro") : std::string();
}

bool EquipesNaConta::Estado::admin(const Equipe& e, const std::string& usuario) const {
  const std::string papel = papelDe(e, usuario);
  return papel == "dono" || papel == "admin";
}

bool EquipesNaConta::Estado::pode(const Equipe& e, const std::string& usuario, const std::string& acao) const {
  if (admin(e, usuario)) return true;
  const json& p = e.registro.value("permissoes", json::object());
  const std::string padrao = acao == "cria_canal" ? "admins" : "todos";
  const json v = p.is_object() ? p.value(acao, json(padrao)) : json(padrao);
  return v == "todos";
}

void EquipesNaConta::Estado::registrar(Equipe& e, const std::string& acao, const std::string& usuario,
                                       const std::string& alvo, const std::string& detalhe) {
  e.log.insert(
      e.log.begin(),
      json{{"acao", acao}, {"ator", nomeDe(usuario)}, {"alvo", alvo}, {"detalhe", detalhe}, {"quando", agora()}});
}

json EquipesNaConta::Estado::detalhe(const Equipe& e, const std::string& usuario) const {
  json d = e.registro;
  std::int64_t online = 0;
  for (auto& m : d["membros"]) {
    auto it = pessoas.find(m.value("user_id", ""));
    if (it != pessoas.end()) {
      if (!m.contains("nome")) m["nome"] = it->second.nome;
      if (!m.contains("email")) m["email"] = it->second.email;
      if (!m.contains("foto")) m["foto"] = it->second.foto;
    }
    if (m.value("online", false)) ++online;
  }
  d["online"] = online;
  d["papel"] = papelDe(e, usuario);
  auto b = bloqueios.find(usuario);
  d["bloqueados"] = b == bloqueios.end() ? json::array() : json(b->second);
  auto s = e.silencio.find(usuario);
  const std::int64_t ate = s == e.silencio.end() ? 0 : s->second;
  const bool silenciada = ate == -1 || ate > agora();
  d["silenciada"] = silenciada;
  d["silenciada_ate"] = silenciada ? ate : 0;
  return d;
}

std::optional<std::string> EquipesNaConta::Estado::logoDe(const json& foto) {
  if (!foto.is_object() || foto.value("tipo", json()) != "image/png" || !foto.value("base64", json()).is_string())
    return std::nullopt;
  const std::string texto = foto["base64"].get<std::string>();
  gsize tamanho = 0;
  guchar* bytes = texto.empty() ? nullptr : g_base64_decode(texto.c_str(), &tamanho);
  std::string r = bytes ? std::string(reinterpret_cast<const char*>(bytes), tamanho) : std::string();
  g_free(bytes);
  // The service keeps PNG only: the signature must open the picture.
  if (r.size() < 8 || r.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  return r;
}

void EquipesNaConta::Estado::trocarLogo(Equipe& e, std::optional<std::string> bytes) {
  e.logo = std::move(bytes);
  const std::string id = e.registro.value("id", "");
  // A new address per picture, so an image cache keyed by address shows the new one.
  e.registro["foto"] =
      e.logo ? std::string(ed::kRaiz) + "/" + id + "/logo?v=" + std::to_string(++e.versaoDaLogo) : std::string();
}

std::string EquipesNaConta::Estado::criar(const std::string& dono, const std::string& nome, const json& campos) {
  std::string id = novoId();
  while (equipes.contains(id)) id = novoId();
  Equipe e;
  e.registro = {{"id", id},
                {"nome", nome},
                {"descricao", ""},
                {"foto", ""},
                {"cor", ""},
                {"permissoes", json::object()},
                {"equipe_paga", false},
                {"teto_membro_tokens", 0},
                {"ponte_user_id", ""},
                {"criada_em", agora()}};
  for (const auto& [k, v] : campos.items()) e.registro[k] = v;
  e.registro["membros"] = json::array({json{{"user_id", dono},
                                            {"papel", "dono"},
                                            {"online", false},
                                            {"visto_em", 0},
                                            {"ultimo_uso", 0},
                                            {"entrou_em", agora()}}});
  auto& guardada = equipes[id] = std::move(e);
  ordem.push_back(id);
  registrar(guardada, "criou", dono);
  return id;
}

void EquipesNaConta::Estado::apagar(const std::string& id) {
  equipes.erase(id);
  std::erase(ordem, id);
}

// ---- routing ----

std::optional<RespostaDoServico> EquipesNaConta::Estado::atender(
    const PedidoAoServico& bruto, const std::shared_ptr<ServicoDeConta::RespostaPendente>& pendente) {
  std::string_view resto(bruto.caminho);
  resto.remove_prefix(std::string_view(ed::kRaiz).size());
  if (!resto.empty() && resto.front() != '/') return naoEncontrado("not_found", "not found");
  for (auto it = falhas.begin(); it != falhas.end(); ++it) {
    if (it->metodo != bruto.metodo || (!it->caminho.empty() && it->caminho != resto)) continue;
    RespostaDoServico r{it->status, it->corpo};
    if (--it->vezes <= 0) falhas.erase(it);
    return r;
  }
  const std::string autorizacao = bruto.cabecalho("Authorization").value_or("");
  auto chave = autorizacao.starts_with("Bearer ") ? chaves.find(autorizacao.substr(7)) : chaves.end();
  if (chave == chaves.end()) return erro(401, "nao_autorizado", "Chave rejeitada.");
  Pedido p{bruto, chave->second, ed::partesDe(resto), json::object()};
  if (!bruto.corpo.empty()) {
    p.corpo = json::parse(bruto.corpo, nullptr, false);
    if (!p.corpo.is_object()) p.corpo = nullptr;
  }
  if (p.corpo.is_null()) return invalido("Corpo inválido.");
  const auto& m = bruto.metodo;
  const auto& s = p.partes;
  const std::size_t n = s.size();

  if (n == 0) return m == "POST" ? criarPeloApp(p) : naoEncontrado("not_found", "not found");
  if (s[0] == "acesso" && n == 1 && m == "GET") return acesso(p);
  if (s[0] == "convite") {
    if (n == 1 && m == "GET") return conviteAberto(p);
    if (n == 2 && m == "POST" && s[1] == "aceitar") return aceitar(p);
    if (n == 2 && m == "POST" && s[1] == "recusar") return recusar(p);
  }
  if (s[0] == "bloqueio" && n == 1 && m == "POST") return bloquear(p);
  if (s[0] == "tarefa" && n == 2 && m == "PATCH") return mudarTarefa(p, s[1]);
  if (s[0] == "memoria" && n == 2 && m == "DELETE") return apagarMemoria(p, s[1]);
  adotarSalasDasEquipes();
  if (s[0] == "mensagem" || (s[0] == "fila" && m == "DELETE"))
    if (auto r = daMensagem(p)) return r;
  if (s[0] == "conhecidos" || s[0] == "compartilhar")
    if (auto r = doCompartilhar(p)) return r;
  if (s[0] == "caixa" && n == 1 && m == "GET") return caixa(p, pendente);
  if (s[0] == "sala" && n >= 2) return daSala(p, pendente);
  if (s[0] == "fila" && n == 3 && m == "POST") return daFila(p, pendente);
  if (s[0] == "foto" && n == 2 && m == "GET") {
    auto f = fotosPublicas.find(s[1]);
    if (f == fotosPublicas.end()) return naoEncontrado("foto_desconhecida", "Foto não encontrada.");
    return RespostaDoServico{200, f->second, {{"Content-Type", "image/png"}}};
  }
  if (s[0] == "pessoa" && n == 3 && s[2] == "foto" && m == "GET") {
    auto f = fotos.find(s[1]);
    if (f == fotos.end()) return naoEncontrado("foto_desconhecida", "Foto não encontrada.");
    return RespostaDoServico{200, f->second, {{"Content-Type", "image/png"}}};
  }
  Equipe* e = achar(s[0]);
  // A team the person is not in is not hers to see at all.
  if (!e || !membroDe(*e, p.usuario)) return naoEncontrado("equipe_desconhecida", "Equipe não encontrada.");
  return daEquipe(p, *e);
}

RespostaDoServico EquipesNaConta::Estado::daEquipe(Pedido& p, Equipe& e) {
  const auto& m = p.bruto.metodo;
  const auto& s = p.partes;
  const std::size_t n = s.size();
  const std::string id = s[0];
  if (n == 1) {
    if (m == "GET") return ok(detalhe(e, p.usuario));
    if (m == "PATCH") return ajustar(p, e);
    if (m == "DELETE") {
      if (papelDe(e, p.usuario) != "dono") return soDono();
      apagar(id);
      return ok({{"ok", true}});
    }
  }
  const std::string& sub = n > 1 ? s[1] : std::string();
  if (n == 2 && sub == "sair" && m == "POST") return sair(p, e);
  if (n == 2 && sub == "transferir" && m == "POST") return transferir(p, e);
  if (n == 3 && sub == "membros" && m == "PATCH") return mudarPapel(p, e, s[2]);
  if (n == 3 && sub == "membros" && m == "DELETE") return remover(p, e, s[2]);
  if (sub == "convites" && n == 2) return convitesDaEquipe(p, e);
  if (sub == "convites" && n >= 3) return conviteDaEquipe(p, e, s[2]);
  if (n == 2 && sub == "registro" && m == "GET") return ok({{"data", e.log}});
  if (n == 2 && sub == "uso" && m == "GET") return ok(e.uso);
  if (n == 2 && sub == "tarefas") return tarefasDaEquipe(p, e);
  if (n == 2 && sub == "memoria") return memoriaDaEquipe(p, e);
  if (n == 2 && sub == "salas") return salasDaEquipe(p, e);
  if (n == 2 && sub == "logo" && m == "GET") {
    if (!e.logo) return naoEncontrado("logo_desconhecida", "A equipe não tem logo.");
    return {200, *e.logo, {{"Content-Type", "image/png"}}};
  }
  return naoEncontrado("not_found", "not found");
}

// ---- access and teams ----

RespostaDoServico EquipesNaConta::Estado::acesso(const Pedido& p) const {
  json lista = json::array();
  for (const auto& id : ordem) {
    const Equipe& e = equipes.at(id);
    if (!membroDe(e, p.usuario)) continue;
    const json d = detalhe(e, p.usuario);
    auto nl = e.naoLidas.find(p.usuario);
    lista.push_back({{"id", id},
                     {"nome", d.value("nome", "")},
                     {"papel", d["papel"]},
                     {"membros", d["membros"].size()},
                     {"nao_lidas", nl == e.naoLidas.end() ? 0 : nl->second},
                     {"foto", d.value("foto", "")},
                     {"cor", d.value("cor", "")},
                     {"descricao", d.value("descricao", "")},
                     {"online", d["online"]},
                     {"permissoes", d.value("permissoes", json::object())}});
  }
  return ok({{"visivel", visivel}, {"equipes", lista}, {"convites", convitesPara(p.usuario)}});
}

RespostaDoServico EquipesNaConta::Estado::criarPeloApp(const Pedido& p) {
  const json& c = p.corpo;
  const json nome = c.value("nome", json());
  if (!nome.is_string() || g_utf8_strlen(aparado(nome.get<std::string>()).c_str(), -1) < 2)
    return invalido("O nome precisa de pelo menos 2 letras.");
  json campos = json::object();
  if (c.contains("descricao")) {
    if (!c["descricao"].is_string()) return invalido("Descrição inválida.");
    campos["descricao"] = aparado(c["descricao"].get<std::string>());
  }
  if (c.contains("cor")) {
    if (!ed::cor(c["cor"])) return invalido("Cor inválida.");
    campos["cor"] = c["cor"];
  }
  std::optional<std::string> logo;
  if (c.contains("foto") && !c["foto"].is_null()) {
    logo = logoDe(c["foto"]);
    if (!logo) return invalido("A logo precisa ser uma imagem PNG.");
  }
  const std::string id = criar(p.usuario, aparado(nome.get<std::string>()), campos);
  Equipe& e = equipes.at(id);
  if (logo) trocarLogo(e, std::move(logo));
  return ok(detalhe(e, p.usuario));
}

RespostaDoServico EquipesNaConta::Estado::ajustar(const Pedido& p, Equipe& e) {
  if (p.corpo.size() != 1) return invalido("Mude um ajuste por vez.");
  const std::string chave = p.corpo.begin().key();
  const json& v = p.corpo.begin().value();
  json& r = e.registro;
  const std::string papel = papelDe(e, p.usuario);
  const bool dono = papel == "dono";
  const bool adm = dono || papel == "admin";
  if (chave == "nome") {
    if (!adm) return soAdmin();
    const std::string nome = v.is_string() ? aparado(v.get<std::string>()) : std::string();
    if (g_utf8_strlen(nome.c_str(), -1) < 2) return invalido("O nome precisa de pelo menos 2 letras.");
    r["nome"] = nome;
    registrar(e, "renomeou", p.usuario, nome);
  } else if (chave == "descricao") {
    if (!adm) return soAdmin();
    if (!v.is_string() && !v.is_null()) return invalido("Descrição inválida.");
    r["descricao"] = v.is_string() ? aparado(v.get<std::string>()) : std::string();
    registrar(e, "mudou_descricao", p.usuario);
  } else if (chave == "foto") {
    if (!adm) return soAdmin();
    if (v.is_null()) {
      trocarLogo(e, std::nullopt);
      registrar(e, "tirou_logo", p.usuario);
    } else {
      auto logo = logoDe(v);
      if (!logo) return invalido("A logo precisa ser uma imagem PNG.");
      trocarLogo(e, std::move(logo));
      registrar(e, "mudou_logo", p.usuario);
    }
  } else if (chave == "cor") {
    if (!adm) return soAdmin();
    if (!ed::cor(v)) return invalido("Cor inválida.");
    r["cor"] = v;
    registrar(e, "mudou_cor", p.usuario, v.get<std::string>());
  } else if (chave == "equipe_paga") {
    if (!dono) return soDono();
    if (!v.is_boolean()) return invalido("Valor inválido.");
    r["equipe_paga"] = v;
    registrar(e, "equipe_paga", p.usuario, {}, v.get<bool>() ? "ligada" : "desligada");
  } else if (chave == "teto_membro_tokens") {
    if (!dono) return soDono();
    if (!ed::inteiro(v) || v.get<std::int64_t>() < 0) return invalido("O teto precisa ser um número inteiro.");
    r["teto_membro_tokens"] = v;
    registrar(e, "mudou_teto", p.usuario, {}, std::to_string(v.get<std::int64_t>()));
  } else if (chave == "ponte_user_id") {
    if (!dono) return soDono();
    const std::string quem = v.is_string() ? v.get<std::string>() : std::string();
    if ((!v.is_string() && !v.is_null()) || (!quem.empty() && !membroDe(e, quem)))
      return invalido("Essa pessoa não está na equipe.");
    r["ponte_user_id"] = quem;
    registrar(e, "mudou_ponte", p.usuario, nomeDe(quem));
  } else if (chave == "permissoes") {
    if (!adm) return soAdmin();
    if (!v.is_object() || v.empty()) return invalido("Permissões inválidas.");
    for (const auto& [k, valor] : v.items()) {
      const bool conhecida =
          std::find(std::begin(ed::kPermissoes), std::end(ed::kPermissoes), k) != std::end(ed::kPermissoes);
      if (!conhecida || (valor != "admins" && valor != "todos")) return invalido("Permissões inválidas.");
    }
    if (!r["permissoes"].is_object()) r["permissoes"] = json::object();
    for (const auto& [k, valor] : v.items()) r["permissoes"][k] = valor;
    registrar(e, "mudou_permissoes", p.usuario, {}, v.dump());
  } else if (chave == "silenciar_horas") {
    if (!ed::inteiro(v)) return invalido("Escolha de silêncio inválida.");
    const std::int64_t horas = v.get<std::int64_t>();
    if (horas != 0 && horas != 8 && horas != 168 && horas != -1) return invalido("Escolha de silêncio inválida.");
    e.silencio[p.usuario] = horas <= 0 ? horas : agora() + horas * 3600;
  } else {
    return invalido("Ajuste desconhecido: " + chave + ".");
  }
  return ok(detalhe(e, p.usuario));
}

RespostaDoServico EquipesNaConta::Estado::sair(const Pedido& p, Equipe& e) {
  if (papelDe(e, p.usuario) == "dono") {
    if (e.registro["membros"].size() > 1) return conflito("Passe a posse para outra pessoa antes de sair.");
    apagar(e.registro.value("id", ""));
    return ok({{"ok", true}});
  }
  tirar(e.registro["membros"], "user_id", p.usuario);
  if (e.registro.value("ponte_user_id", "") == p.usuario) e.registro["ponte_user_id"] = "";
  registrar(e, "saiu", p.usuario);
  return ok({{"ok", true}});
}

RespostaDoServico EquipesNaConta::Estado::mudarPapel(const Pedido& p, Equipe& e, const std::string& alvo) {
  if (papelDe(e, p.usuario) != "dono") return soDono();
  json* m = membroDe(e, alvo);
  if (!m) return naoEncontrado("membro_desconhecido", "Essa pessoa não está na equipe.");
  const json papel = p.corpo.value("papel", json());
  if (papel != "admin" && papel != "membro") return invalido("Papel inválido.");
  if (m->value("papel", "") == "dono") return conflito("O dono não muda de papel. Passe a posse antes.");
  if (m->value("papel", "") != papel) {
    (*m)["papel"] = papel;
    registrar(e, papel == "admin" ? "promoveu" : "rebaixou", p.usuario, nomeDe(alvo));
  }
  return ok(detalhe(e, p.usuario));
}

RespostaDoServico EquipesNaConta::Estado::remover(const Pedido& p, Equipe& e, const std::string& alvo) {
  if (!admin(e, p.usuario)) return soAdmin();
  const json* m = membroDe(e, alvo);
  if (!m) return naoEncontrado("membro_desconhecido", "Essa pessoa não está na equipe.");
  if (alvo == p.usuario) return conflito("Para sair da equipe, use Sair da equipe.");
  const std::string papel = m->value("papel", "membro");
  if (papel == "dono") return conflito("Ninguém remove o dono da equipe.");
  if (papel == "admin" && papelDe(e, p.usuario) != "dono") return soDono();
  tirar(e.registro["membros"], "user_id", alvo);
  if (e.registro.value("ponte_user_id", "") == alvo) e.registro["ponte_user_id"] = "";
  registrar(e, "removeu", p.usuario, nomeDe(alvo));
  return ok(detalhe(e, p.usuario));
}

RespostaDoServico EquipesNaConta::Estado::transferir(const Pedido& p, Equipe& e) {
  if (papelDe(e, p.usuario) != "dono") return soDono();
  const json alvo = p.corpo.value("user_id", json());
  json* m = alvo.is_string() ? membroDe(e, alvo.get<std::string>()) : nullptr;
  if (!m) return naoEncontrado("membro_desconhecido", "Essa pessoa não está na equipe.");
  if (alvo == p.usuario) return invalido("Você já é o dono.");
  (*m)["papel"] = "dono";
  (*membroDe(e, p.usuario))["papel"] = "admin";
  e.registro["equipe_paga"] = false;
  registrar(e, "transferiu", p.usuario, nomeDe(alvo.get<std::string>()));
  return ok(detalhe(e, p.usuario));
}

RespostaDoServico EquipesNaConta::Estado::bloquear(const Pedido& p) {
  const json alvo = p.corpo.value("user_id", json());
  const json bloquear = p.corpo.value("bloquear", json());
  if (!alvo.is_string() || !pessoas.contains(alvo.get<std::string>())) return invalido("Pessoa desconhecida.");
  if (alvo == p.usuario) return invalido("Você não pode bloquear a si mesmo.");
  if (!bloquear.is_boolean()) return invalido("Valor inválido.");
  auto& lista = bloqueios[p.usuario];
  std::erase(lista, alvo.get<std::string>());
  if (bloquear.get<bool>()) lista.push_back(alvo.get<std::string>());
  return ok({{"ok", true}, {"bloqueados", lista}});
}

// ---- the test-facing side ----

EquipesNaConta::EquipesNaConta(ServicoDeConta& servico) : servico_(servico), e_(std::make_shared<Estado>()) {
  std::weak_ptr<Estado> fraco = e_;
  ServicoDeConta::ManipuladorComEspera atender =
      [fraco](const PedidoAoServico& p,
              std::shared_ptr<ServicoDeConta::RespostaPendente> pendente) -> std::optional<RespostaDoServico> {
    auto e = fraco.lock();
    if (!e) return RespostaDoServico{404, R"({"error":{"message":"not found","type":"not_found"}})"};
    // A record a test left in an odd shape fails that request, not the program.
    try {
      return e->atender(p, pendente);
    } catch (const std::exception& x) {
      return Estado::erro(500, "erro_interno", x.what());
    }
  };
  for (const char* metodo : {"GET", "POST", "PATCH", "DELETE"})
    servico_.responderComEsperaPorPrefixo(metodo, ed::kRaiz, atender);
}

EquipesNaConta::~EquipesNaConta() = default;

void EquipesNaConta::conta(const std::string& chave, const std::string& userId, const std::string& nome,
                           const std::string& email, const std::string& foto) {
  e_->chaves[chave] = userId;
  pessoa(userId, nome, email, foto);
}

void EquipesNaConta::pessoa(const std::string& userId, const std::string& nome, const std::string& email,
                            const std::string& foto) {
  e_->pessoas[userId] = {nome, email, foto};
}

void EquipesNaConta::fotoDaPessoa(const std::string& userId, std::string bytes) {
  e_->fotos[userId] = std::move(bytes);
  e_->pessoas.at(userId).foto = std::string(ed::kRaiz) + "/pessoa/" + userId + "/foto";
}

void EquipesNaConta::visivel(bool visivel) { e_->visivel = visivel; }

std::string EquipesNaConta::criarEquipe(const std::string& dono, const std::string& nome, nlohmann::json campos) {
  if (!e_->pessoas.contains(dono)) throw std::out_of_range("unknown person " + dono);
  return e_->criar(dono, nome, campos);
}

void EquipesNaConta::membro(const std::string& equipe, const std::string& userId, const std::string& papel,
                            nlohmann::json campos) {
  if (!e_->pessoas.contains(userId)) throw std::out_of_range("unknown person " + userId);
  auto& e = e_->equipes.at(equipe);
  json* m = e_->membroDe(e, userId);
  if (!m) {
    e.registro["membros"].push_back(
        json{{"user_id", userId}, {"online", false}, {"visto_em", 0}, {"ultimo_uso", 0}, {"entrou_em", e_->agora()}});
    m = &e.registro["membros"].back();
  }
  (*m)["papel"] = papel;
  for (const auto& [k, v] : campos.items()) (*m)[k] = v;
}

nlohmann::json& EquipesNaConta::equipe(const std::string& id) { return e_->equipes.at(id).registro; }
bool EquipesNaConta::existe(const std::string& id) const { return e_->equipes.contains(id); }
std::vector<std::string> EquipesNaConta::equipes() const { return e_->ordem; }

nlohmann::json EquipesNaConta::detalhe(const std::string& equipe, const std::string& userId) const {
  return e_->detalhe(e_->equipes.at(equipe), userId);
}

const nlohmann::json* EquipesNaConta::membroDa(const std::string& equipe, const std::string& userId) const {
  const auto* e = e_->achar(equipe);
  return e ? e_->membroDe(*e, userId) : nullptr;
}

void EquipesNaConta::naoLidas(const std::string& equipe, const std::string& userId, std::int64_t quantas) {
  e_->equipes.at(equipe).naoLidas[userId] = quantas;
}

std::vector<std::string> EquipesNaConta::bloqueados(const std::string& userId) const {
  auto it = e_->bloqueios.find(userId);
  return it == e_->bloqueios.end() ? std::vector<std::string>{} : it->second;
}

std::int64_t EquipesNaConta::silenciadaAte(const std::string& equipe, const std::string& userId) const {
  return e_->detalhe(e_->equipes.at(equipe), userId).value("silenciada_ate", std::int64_t{0});
}

std::optional<std::string> EquipesNaConta::logo(const std::string& equipe) const {
  const auto* e = e_->achar(equipe);
  return e ? e->logo : std::nullopt;
}

std::optional<ServicoDeConta::ImagemLida> EquipesNaConta::lerLogo(const std::string& equipe) const {
  auto bytes = logo(equipe);
  return bytes ? ServicoDeConta::lerImagem(*bytes) : std::nullopt;
}

nlohmann::json EquipesNaConta::convidar(const std::string& equipe, const std::string& por, const std::string& email,
                                        const std::string& papel) {
  return e_->novoConvite(e_->equipes.at(equipe), por, "email", email, papel, 14 * 24, 0);
}

nlohmann::json EquipesNaConta::criarLink(const std::string& equipe, const std::string& por, int horas, int maxUsos,
                                         const std::string& papel) {
  return e_->novoConvite(e_->equipes.at(equipe), por, "link", {}, papel, horas, maxUsos);
}

nlohmann::json& EquipesNaConta::convites(const std::string& equipe) { return e_->equipes.at(equipe).convites; }
nlohmann::json& EquipesNaConta::tarefas(const std::string& equipe) { return e_->equipes.at(equipe).tarefas; }
nlohmann::json& EquipesNaConta::memoria(const std::string& equipe) { return e_->equipes.at(equipe).memoria; }
nlohmann::json& EquipesNaConta::registro(const std::string& equipe) { return e_->equipes.at(equipe).log; }
nlohmann::json& EquipesNaConta::salas(const std::string& equipe) { return e_->equipes.at(equipe).salas; }

void EquipesNaConta::podeEditarMemoria(const std::string& equipe, const std::string& userId, bool pode) {
  e_->equipes.at(equipe).podeEditar[userId] = pode;
}

void EquipesNaConta::uso(const std::string& equipe, nlohmann::json relatorio) {
  e_->equipes.at(equipe).uso = std::move(relatorio);
}

const nlohmann::json* EquipesNaConta::sala(const std::string& id) const {
  // The conversation's record, as the room's routes keep it up to date.
  if (const auto* s = e_->salaDaConversa(id)) return &s->registro;
  for (const auto& [_, e] : e_->equipes)
    for (const auto& s : e.salas)
      if (s.value("id", "") == id) return &s;
  return nullptr;
}

void EquipesNaConta::falhar(const std::string& metodo, const std::string& caminho, unsigned status,
                            const std::string& corpo, int vezes) {
  e_->falhas.push_back({metodo, caminho, status, corpo, vezes});
}

void EquipesNaConta::relogio(std::int64_t segundos) { e_->relogio = segundos; }
std::int64_t EquipesNaConta::agora() const { return e_->agora(); }

} // namespace fakes
