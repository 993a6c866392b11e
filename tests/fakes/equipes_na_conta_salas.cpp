// The rooms' conversation on the stand-in team service: messages with their
// order and change cursor, attachments by content id, read marks, typing,
// the room's people and settings, and the AI queue whose turns each asker's
// own computer takes, with the long polls held until something changes.
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;
using Pendente = std::shared_ptr<ServicoDeConta::RespostaPendente>;

namespace equipes_na_conta_salas_detalhe {

const char* const kRecursos[] = {"reagir", "responder", "fixar", "encaminhar", "apagar"};

std::int64_t inteiroDe(const std::map<std::string, std::string>& q, const char* chave, std::int64_t padrao) {
  auto it = q.find(chave);
  if (it == q.end() || it->second.empty()) return padrao;
  char* fim = nullptr;
  const long long v = g_ascii_strtoll(it->second.c_str(), &fim, 10);
  return fim && *fim == '\0' ? v : padrao;
}

std::optional<std::string> deBase64(const json& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string texto = v.get<std::string>();
  if (texto.empty()) return std::string();
  for (char c : texto)
    if (!g_ascii_isalnum(c) && c != '+' && c != '/' && c != '=' && c != '\n' && c != '\r') return std::nullopt;
  gsize n = 0;
  guchar* b = g_base64_decode(texto.c_str(), &n);
  std::string r(reinterpret_cast<const char*>(b), n);
  g_free(b);
  return r;
}

std::string sha256(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size());
  std::string r = h;
  g_free(h);
  return r;
}

bool ativo(const std::string& estado) { return estado == "na_fila" || estado == "pausada" || estado == "rodando"; }

json* mensagemDe(EquipesNaConta::Estado::Sala& s, const std::string& id) {
  for (auto& m : s.mensagens)
    if (m.value("id", "") == id) return &m;
  return nullptr;
}

} // namespace equipes_na_conta_salas_detalhe

namespace esd = equipes_na_conta_salas_detalhe;

EquipesNaConta::Estado::~Estado() {
  for (auto& e : esperas)
    if (e->fonte) g_source_remove(e->fonte);
  esperas.clear();
}

// ---- rooms ----

EquipesNaConta::Estado::Sala& EquipesNaConta::Estado::novaSala(json registro) {
  const std::string id = registro.value("id", "");
  Sala& s = conversas[id];
  if (!registro.contains("membros") || !registro["membros"].is_array()) registro["membros"] = json::array();
  if (!registro.contains("todos")) registro["todos"] = registro["membros"].empty();
  if (!registro.contains("criada_em")) registro["criada_em"] = agora();
  if (!registro.contains("compartilhamento_ativo")) registro["compartilhamento_ativo"] = true;
  s.registro = std::move(registro);
  return s;
}

EquipesNaConta::Estado::Sala& EquipesNaConta::Estado::salaDoTeste(const std::string& id) {
  adotarSalasDasEquipes();
  return conversas.at(id);
}

void EquipesNaConta::Estado::adotarSalasDasEquipes() {
  for (const auto& [_, e] : equipes)
    for (const auto& s : e.salas)
      if (s.is_object() && s.contains("id") && !conversas.contains(s.value("id", ""))) novaSala(s);
}

EquipesNaConta::Estado::Sala* EquipesNaConta::Estado::salaDaConversa(const std::string& id) {
  auto it = conversas.find(id);
  return it == conversas.end() ? nullptr : &it->second;
}
const EquipesNaConta::Estado::Sala* EquipesNaConta::Estado::salaDaConversa(const std::string& id) const {
  auto it = conversas.find(id);
  return it == conversas.end() ? nullptr : &it->second;
}

const EquipesNaConta::Estado::Equipe* EquipesNaConta::Estado::equipeDaSala(const Sala& s) const {
  return achar(s.registro.value("equipe_id", ""));
}

std::vector<std::string> EquipesNaConta::Estado::pessoasDaSala(const Sala& s) const {
  std::vector<std::string> r;
  const Equipe* e = equipeDaSala(s);
  if (!e) return r;
  if (s.registro.value("todos", false)) {
    for (const auto& m : e->registro.at("membros")) r.push_back(m.value("user_id", ""));
    return r;
  }
  for (const auto& m : s.registro.value("membros", json::array()))
    if (m.is_string() && membroDe(*e, m.get<std::string>())) r.push_back(m.get<std::string>());
  return r;
}

bool EquipesNaConta::Estado::naSala(const Sala& s, const std::string& usuario) const {
  const auto todas = pessoasDaSala(s);
  return std::find(todas.begin(), todas.end(), usuario) != todas.end();
}

std::string EquipesNaConta::Estado::donoDaConversa(const Sala& s) const {
  const std::string dono = s.registro.value("dono_conversa", "");
  return dono.empty() ? s.registro.value("criada_por", "") : dono;
}

json EquipesNaConta::Estado::autorDe(const std::string& usuario) const {
  auto it = pessoas.find(usuario);
  return {{"id", usuario},
          {"nome", it == pessoas.end() ? std::string() : it->second.nome},
          {"foto", it == pessoas.end() ? std::string() : it->second.foto}};
}

json EquipesNaConta::Estado::pessoasComFoto(const Sala& s) const {
  json r = json::array();
  for (const auto& u : pessoasDaSala(s)) r.push_back(autorDe(u));
  return r;
}

std::int64_t EquipesNaConta::Estado::naoLidasDe(const Sala& s, const std::string& usuario) const {
  auto it = s.naoLidas.find(usuario);
  return it == s.naoLidas.end() ? 0 : it->second;
}

json EquipesNaConta::Estado::salaPara(const Sala& s, const std::string& usuario) const {
  json r = s.registro;
  const Equipe* e = equipeDaSala(s);
  const std::string dono = donoDaConversa(s);
  if (!r.contains("pessoal")) r["pessoal"] = false;
  if (r.value("tipo", "") == "ia") {
    r["dono_conversa"] = dono;
    r["sou_dono_conversa"] = dono == usuario;
  }
  if (r.value("tipo", "") == "direta") {
    for (const auto& u : pessoasDaSala(s))
      if (u != usuario) {
        r["nome"] = nomeDe(u);
        r["foto"] = autorDe(u)["foto"];
      }
  }
  r["equipe_nome"] = e ? e->registro.value("nome", "") : std::string();
  r["nao_lidas"] = naoLidasDe(s, usuario);
  r["pode_configurar"] = dono == usuario || (e && admin(*e, usuario));
  if (!r.contains("pausada")) r["pausada"] = "";
  r["pessoas"] = pessoasComFoto(s);
  // Pin, archive and mute are each person's own; a test may still archive
  // the record itself.
  const bool arquivadaNoRegistro = s.registro.value("arquivada", false);
  marcasSobre(r, s, usuario);
  if (arquivadaNoRegistro) r["arquivada"] = true;
  return r;
}

json EquipesNaConta::Estado::filaPara(const Sala& s) const {
  json r = json::array();
  for (const auto& id : s.fila) {
    const ItemDaFila& item = itens.at(id);
    if (!esd::ativo(item.estado)) continue;
    r.push_back({{"id", item.id},
                 {"estado", item.estado},
                 {"posicao", posicaoNaFila(item)},
                 {"autor_id", item.autor},
                 {"autor_nome", nomeDe(item.autor)},
                 {"pedido_id", item.pedidoId},
                 {"resposta_id", item.respostaId}});
  }
  return r;
}

json EquipesNaConta::Estado::presencaPara(const Sala& s, const std::string& usuario) const {
  const std::int64_t agoraMs = relogio != 0 ? relogio * 1000 : g_get_real_time() / 1000;
  json r = json::array();
  for (const auto& [quem, p] : s.presenca) {
    if (quem == usuario) continue;
    const std::int64_t resta = p.desdeMs + std::int64_t{p.por} * 1000 - agoraMs;
    if (!p.digitando || resta <= 0) continue;
    json x = {{"user_id", quem}, {"nome", nomeDe(quem)}, {"digitando", true},
              {"digitando_por", static_cast<int>((resta + 999) / 1000)}};
    if (!p.estado.empty()) x["estado"] = p.estado;
    r.push_back(std::move(x));
  }
  return r;
}

int EquipesNaConta::Estado::posicaoNaFila(const ItemDaFila& item) const {
  const Sala* s = salaDaConversa(item.sala);
  if (!s || !esd::ativo(item.estado)) return 0;
  int antes = 0;
  for (const auto& id : s->fila) {
    if (id == item.id) break;
    if (esd::ativo(itens.at(id).estado)) ++antes;
  }
  return antes + 1;
}

bool EquipesNaConta::Estado::ehAVez(const ItemDaFila& item) const {
  const Sala* s = salaDaConversa(item.sala);
  if (!s || s->vezSegura || item.estado != "na_fila") return false;
  // A paused prompt keeps its place but lets the ones behind it go first.
  for (const auto& id : s->fila) {
    if (id == item.id) return true;
    const std::string& estado = itens.at(id).estado;
    if (estado == "na_fila" || estado == "rodando") return false;
  }
  return false;
}

json EquipesNaConta::Estado::respostaDaSala(const Sala& s, const std::string& usuario, std::int64_t desde,
                                            std::int64_t limite) const {
  json mensagens = json::array();
  std::size_t tomadas = 0, total = 0;
  for (std::size_t i = 0; i < s.mensagens.size(); ++i) {
    const json& m = s.mensagens[i];
    const std::int64_t mudada = i < s.mudadaEm.size() ? s.mudadaEm[i] : s.seq;
    if (desde > 0 && mudada <= desde) continue;
    ++total;
    if (limite > 0 && tomadas >= static_cast<std::size_t>(limite)) continue;
    ++tomadas;
    mensagens.push_back(m);
  }
  // A reading record for everyone who fetched or saw something; the highest
  // order seen alone under `vistas`.
  json leituras = json::object();
  json vistas = json::object();
  const auto valor = [](const std::map<std::string, std::int64_t>& m, const std::string& quem) {
    auto it = m.find(quem);
    return it == m.end() ? std::int64_t{0} : it->second;
  };
  std::set<std::string> quem;
  for (const auto& [u, _] : s.lidas) quem.insert(u);
  for (const auto& [u, _] : s.entregues) quem.insert(u);
  for (const auto& u : quem) {
    const std::int64_t vista = valor(s.lidas, u);
    leituras[u] = {{"vista", vista},
                   {"vista_em", valor(s.lidasEm, u)},
                   {"entregue", std::max(vista, valor(s.entregues, u))},
                   {"entregue_em", valor(s.entreguesEm, u) ? valor(s.entreguesEm, u) : valor(s.lidasEm, u)}};
    if (s.lidas.contains(u)) vistas[u] = vista;
  }
  return {{"sala", salaPara(s, usuario)},
          {"mensagens", mensagens},
          {"completo", desde <= 0 && tomadas == total},
          {"seq", s.seq},
          {"fila", filaPara(s)},
          {"presenca", presencaPara(s, usuario)},
          {"leituras", leituras},
          {"vistas", vistas},
          {"recursos_mensagens", s.registro.value("recursos_mensagens", json(esd::kRecursos))}};
}

json EquipesNaConta::Estado::adicionar(Sala& s, json m) {
  m["id"] = novoId();
  m["ordem"] = s.proximaOrdem++;
  if (!m.contains("criada_em")) m["criada_em"] = agora();
  if (!m.contains("tipo")) m["tipo"] = "texto";
  if (!m.contains("estado")) m["estado"] = "ok";
  if (!m.contains("texto")) m["texto"] = "";
  const std::string autor = m.value("autor_id", "");
  if (m["tipo"] != "sistema")
    for (const auto& u : pessoasDaSala(s))
      if (u != autor) ++s.naoLidas[u];
  s.mensagens.push_back(m);
  return m;
}

void EquipesNaConta::Estado::mudou(Sala& s) {
  ++s.seq;
  ++versaoDaCaixa;
  s.carimbos.resize(s.mensagens.size());
  s.mudadaEm.resize(s.mensagens.size(), s.seq);
  for (std::size_t i = 0; i < s.mensagens.size(); ++i) {
    std::string agoraTexto = s.mensagens[i].dump();
    if (agoraTexto == s.carimbos[i]) continue;
    s.carimbos[i] = std::move(agoraTexto);
    s.mudadaEm[i] = s.seq;
  }
  acordar();
}

void EquipesNaConta::Estado::entregar(Sala& s, const std::string& usuario) {
  std::int64_t maior = 0;
  for (const auto& m : s.mensagens)
    if (m.value("autor_id", "") != usuario) maior = std::max(maior, m.value("ordem", std::int64_t{0}));
  std::int64_t& entregue = s.entregues[usuario];
  if (maior <= entregue) return;
  entregue = maior;
  s.entreguesEm[usuario] = agora();
  // The senders' ticks move on: every other watcher of the room is woken.
  mudou(s);
}

std::string EquipesNaConta::Estado::guardarAnexo(Sala& s, std::string bytes, std::string tipo) {
  const std::string id = esd::sha256(bytes);
  s.anexos[id] = {std::move(bytes), std::move(tipo)};
  return id;
}

// ---- routes under /sala/<id> ----

std::optional<RespostaDoServico> EquipesNaConta::Estado::daSala(Pedido& p, const Pendente& pendente) {
  const auto& m = p.bruto.metodo;
  const auto& partes = p.partes;
  const std::string id = partes[1];
  Sala* s = salaDaConversa(id);
  const Equipe* e = s ? equipeDaSala(*s) : nullptr;
  // A room the person is not in is not hers to see at all.
  if (!s || !e || !membroDe(*e, p.usuario) || !naSala(*s, p.usuario))
    return naoEncontrado("sala_desconhecida", "Conversa não encontrada.");
  const auto q = camposDaConsulta(p.bruto.consulta);
  const std::size_t n = partes.size();
  const std::string sub = n > 2 ? partes[2] : std::string();
  if (auto r = dasPessoas(p, *s)) return r;
  if (auto r = daSalaGerida(p, *s)) return r;

  if (n == 2 && m == "GET") {
    const std::int64_t desde = esd::inteiroDe(q, "desde", 0);
    const std::int64_t espera = esd::inteiroDe(q, "espera", 0);
    const std::int64_t limite = esd::inteiroDe(q, "limite", 0);
    const std::string usuario = p.usuario;
    return esperar("/sala/" + id, desde > 0 ? static_cast<double>(espera) : 0.0, pendente,
                   [this, id, usuario, desde, limite](bool fim) -> std::optional<RespostaDoServico> {
                     Sala* s = salaDaConversa(id);
                     if (!s || !naSala(*s, usuario))
                       return naoEncontrado("sala_desconhecida", "Conversa não encontrada.");
                     if (!fim && s->seq <= desde) return std::nullopt;
                     entregar(*s, usuario);
                     return ok(respostaDaSala(*s, usuario, desde, limite));
                   });
  }
  if (n == 2 && m == "PATCH") return mudarSala(p, *s);
  if (n == 3 && sub == "mensagens" && m == "POST") return postarPeloApp(p, *s);
  if (n == 3 && sub == "vista" && m == "POST") {
    const json ordem = p.corpo.value("ordem", json());
    if (!ordem.is_number()) return invalido("Ordem inválida.");
    const std::int64_t o = ordem.get<std::int64_t>();
    s->vistas[p.usuario].push_back(o);
    std::int64_t& lida = s->lidas[p.usuario];
    if (o > lida) s->lidasEm[p.usuario] = agora();
    lida = std::max(lida, o);
    std::int64_t resta = 0;
    for (const auto& x : s->mensagens)
      if (x.value("ordem", std::int64_t{0}) > lida && x.value("autor_id", "") != p.usuario &&
          x.value("tipo", "") != "sistema")
        ++resta;
    s->naoLidas[p.usuario] = resta;
    mudou(*s);
    return ok({{"ok", true}});
  }
  if (n == 3 && sub == "presenca" && m == "POST") {
    Sala::Presenca& pr = s->presenca[p.usuario];
    pr.digitando = p.corpo.value("digitando", false);
    pr.estado = p.corpo.value("estado", "");
    pr.por = 6;
    pr.desdeMs = relogio != 0 ? relogio * 1000 : g_get_real_time() / 1000;
    mudou(*s);
    return ok({{"ok", true}});
  }
  if (n == 3 && sub == "anexo" && m == "GET") {
    auto it = s->anexos.find(q.contains("id") ? q.at("id") : std::string());
    if (it == s->anexos.end()) return naoEncontrado("anexo_desconhecido", "Anexo não encontrado.");
    return RespostaDoServico{200, it->second.first, {{"Content-Type", it->second.second}}};
  }
  if (n == 3 && sub == "pessoas") return pessoasDaConversa(p, *s);
  if (n == 3 && sub == "tirar" && m == "POST") {
    if (donoDaConversa(*s) != p.usuario) return soDono();
    s->registro["compartilhamento_ativo"] = false;
    mudou(*s);
    return ok({{"ok", true}, {"sala", salaPara(*s, p.usuario)}});
  }
  return naoEncontrado("not_found", "not found");
}

RespostaDoServico EquipesNaConta::Estado::postarPeloApp(const Pedido& p, Sala& s) {
  const json& c = p.corpo;
  const std::string texto = c.value("texto", json("")).is_string() ? c.value("texto", "") : std::string();
  json anexos = json::array();
  if (c.contains("anexos")) {
    if (!c["anexos"].is_array()) return invalido("Anexos inválidos.");
    for (const auto& a : c["anexos"]) {
      auto bytes = a.is_object() ? esd::deBase64(a.value("base64", json())) : std::nullopt;
      if (!bytes || bytes->empty()) return invalido("Anexo inválido.");
      const std::string tipo = a.value("tipo", "application/octet-stream");
      anexos.push_back({{"id", guardarAnexo(s, std::move(*bytes), tipo)},
                        {"nome", a.value("nome", "arquivo")},
                        {"tipo", tipo}});
    }
  }
  if (aparado(texto).empty() && anexos.empty()) return invalido("A mensagem está vazia.");
  const bool daIa = c.value("executor", "") == "cliente";
  if (daIa && s.registro.value("tipo", "") != "ia") return invalido("Esta conversa não tem IA.");
  if (daIa && !s.registro.value("compartilhamento_ativo", true))
    return conflito("O compartilhamento desta conversa foi encerrado.");
  const json autor = autorDe(p.usuario);
  json m = {{"tipo", "texto"},       {"estado", daIa ? "na_fila" : "ok"}, {"texto", texto},
            {"autor_id", p.usuario}, {"autor_nome", autor["nome"]},        {"autor_foto", autor["foto"]},
            {"cid", c.value("cid", "")}, {"anexos", anexos}};
  if (c.value("responde_a", json()).is_string()) m["responde_a"] = c["responde_a"];
  if (c.contains("mencoes")) {
    if (!c["mencoes"].is_array()) return invalido("Menções inválidas.");
    m["mencoes"] = c["mencoes"];
  }
  m = adicionar(s, std::move(m));
  if (daIa) {
    ItemDaFila item;
    item.id = novoId();
    item.sala = s.registro.value("id", "");
    item.pedidoId = m["id"];
    item.autor = p.usuario;
    item.estado = "na_fila";
    s.fila.push_back(item.id);
    m["fila_id"] = item.id;
    itens[item.id] = std::move(item);
  }
  mudou(s);
  return ok(m);
}

RespostaDoServico EquipesNaConta::Estado::mudarSala(const Pedido& p, Sala& s) {
  const Equipe* e = equipeDaSala(s);
  if (donoDaConversa(s) != p.usuario && !(e && admin(*e, p.usuario))) return soDono();
  for (const auto& [k, v] : p.corpo.items())
    if (k != "modo" && k != "ajustes" && k != "modelo" && k != "onde" && k != "nome" && k != "retomar" &&
        k != "descricao" && k != "foto")
      return invalido("Ajuste desconhecido: " + k + ".");
  if (p.corpo.contains("descricao") && !p.corpo["descricao"].is_string()) return invalido("Descrição inválida.");
  // A new photo comes as {base64, tipo}; the room keeps the path it is served at.
  std::optional<std::string> fotoNova;
  if (p.corpo.contains("foto")) {
    const json& f = p.corpo["foto"];
    const auto bytes = f.is_object() ? esd::deBase64(f.value("base64", json())) : std::nullopt;
    if (!bytes || bytes->empty() || !f.value("tipo", "").starts_with("image/")) return invalido("Foto inválida.");
    fotoNova = *bytes;
  }
  if (p.corpo.contains("modo") && p.corpo["modo"] != "chat" && p.corpo["modo"] != "code")
    return invalido("Modo inválido.");
  if (p.corpo.contains("ajustes") && !p.corpo["ajustes"].is_object()) return invalido("Ajustes inválidos.");
  for (const auto& [k, v] : p.corpo.items())
    if (k != "retomar" && k != "foto") s.registro[k] = v;
  if (fotoNova) {
    const std::string id = s.registro.value("id", "");
    fotos["sala-" + id] = *fotoNova;
    s.registro["foto"] = "/zu/equipe/pessoa/sala-" + id + "/foto";
  }
  // Resuming a paused room clears its pause.
  if (p.corpo.value("retomar", false)) s.registro["pausada"] = "";
  mudou(s);
  return ok(salaPara(s, p.usuario));
}

RespostaDoServico EquipesNaConta::Estado::pessoasDaConversa(const Pedido& p, Sala& s) {
  const Equipe* e = equipeDaSala(s);
  const auto resposta = [&] {
    return ok({{"pessoas", pessoasComFoto(s)}, {"convites", json::array()}, {"dono", donoDaConversa(s)}});
  };
  if (p.bruto.metodo == "GET") return resposta();
  if (p.bruto.metodo != "POST" || !e) return naoEncontrado("not_found", "not found");
  const json& c = p.corpo;
  const bool manda = donoDaConversa(s) == p.usuario || admin(*e, p.usuario);
  const auto explicitar = [&] {
    if (!s.registro.value("todos", false)) return;
    s.registro["membros"] = pessoasDaSala(s);
    s.registro["todos"] = false;
  };
  const auto daEquipe = [&](const json& quem) { return quem.is_string() && membroDe(*e, quem.get<std::string>()); };
  if (c.contains("tirar")) {
    const json& lista = c["tirar"];
    if (!lista.is_array()) return invalido("Lista inválida.");
    // Leaving is anyone's own choice; taking others out is the owner's.
    const bool soEu = lista.size() == 1 && lista[0] == p.usuario;
    if (!soEu && !manda) return soDono();
    if (soEu && donoDaConversa(s) == p.usuario) return conflito("Passe a conversa para outra pessoa antes de sair.");
    if (lista.empty()) {
      if (s.registro.value("todos", false)) s.registro["membros"] = json::array({donoDaConversa(s)});
      s.registro["todos"] = false;
    } else {
      explicitar();
      for (const auto& quem : lista)
        if (quem.is_string()) std::erase(s.registro["membros"].get_ref<json::array_t&>(), quem);
    }
    mudou(s);
    if (soEu) return ok({{"saiu", true}});
    return resposta();
  }
  if (!manda) return soDono();
  if (c.contains("dono")) {
    if (!c["dono"].is_string() || !naSala(s, c["dono"].get<std::string>()))
      return invalido("Essa pessoa não está na conversa.");
    s.registro["dono_conversa"] = c["dono"];
  } else if (c.contains("trocar")) {
    const json& t = c["trocar"];
    if (!t.is_object() || !daEquipe(t.value("para", json()))) return invalido("Essa pessoa não está na equipe.");
    explicitar();
    auto& membros = s.registro["membros"].get_ref<json::array_t&>();
    std::erase(membros, t.value("de", json()));
    if (std::find(membros.begin(), membros.end(), t["para"]) == membros.end()) membros.push_back(t["para"]);
  } else if (c.contains("entrar")) {
    if (!c["entrar"].is_array()) return invalido("Lista inválida.");
    for (const auto& quem : c["entrar"])
      if (!daEquipe(quem)) return invalido("Essa pessoa não está na equipe.");
    explicitar();
    auto& membros = s.registro["membros"].get_ref<json::array_t&>();
    for (const auto& quem : c["entrar"])
      if (std::find(membros.begin(), membros.end(), quem) == membros.end()) membros.push_back(quem);
  } else if (c.contains("todos")) {
    if (!c["todos"].is_boolean()) return invalido("Valor inválido.");
    s.registro["todos"] = c["todos"];
  } else {
    return invalido("Mudança desconhecida.");
  }
  mudou(s);
  return resposta();
}

// ---- the AI queue ----

std::optional<RespostaDoServico> EquipesNaConta::Estado::daFila(Pedido& p, const Pendente& pendente) {
  auto it = itens.find(p.partes[1]);
  Sala* s = it == itens.end() ? nullptr : salaDaConversa(it->second.sala);
  if (!s || !naSala(*s, p.usuario)) return naoEncontrado("fila_desconhecida", "Pedido não encontrado na fila.");
  ItemDaFila& item = it->second;
  // Only the asker's own computer answers her prompt.
  if (item.autor != p.usuario) return erro(403, "sem_permissao", "Este pedido é de outra pessoa.");
  const std::string& acao = p.partes[2];
  if (acao == "vez") {
    const json espera = p.corpo.value("espera", json(20));
    const std::string id = item.id;
    return esperar("/fila/" + id + "/vez", espera.is_number() ? espera.get<double>() : 20.0, pendente,
                   [this, id](bool fim) -> std::optional<RespostaDoServico> {
                     auto it = itens.find(id);
                     if (it == itens.end()) return naoEncontrado("fila_desconhecida", "Pedido não encontrado na fila.");
                     ItemDaFila& item = it->second;
                     if (item.estado == "rodando") return ok({{"vez", true}, {"resposta_id", item.respostaId}});
                     if (ehAVez(item)) return vezConcedida(item);
                     if (item.estado != "na_fila" || fim)
                       return ok({{"vez", false}, {"estado", item.estado}, {"posicao", posicaoNaFila(item)}});
                     return std::nullopt;
                   });
  }
  if (acao == "pulso") {
    if (item.estado != "rodando") return conflito("Este pedido não está sendo respondido.");
    json* r = esd::mensagemDe(*s, item.respostaId);
    if (r && p.corpo.contains("texto") && p.corpo["texto"].is_string()) (*r)["texto"] = p.corpo["texto"];
    if (r && p.corpo.contains("extra") && p.corpo["extra"].is_object()) (*r)["extra"] = p.corpo["extra"];
    ++item.pulsos;
    mudou(*s);
    return ok({{"ok", true}});
  }
  if (acao == "fim") return fimDaVez(p, item);
  if (acao == "midia") return midiaDaVez(p, item);
  return naoEncontrado("not_found", "not found");
}

RespostaDoServico EquipesNaConta::Estado::vezConcedida(ItemDaFila& item) {
  Sala& s = conversas.at(item.sala);
  item.estado = "rodando";
  if (json* pedido = esd::mensagemDe(s, item.pedidoId)) (*pedido)["estado"] = "ok";
  const json autor = autorDe(item.autor);
  json resposta = adicionar(s, {{"tipo", "ia"},
                                {"estado", "escrevendo"},
                                {"texto", ""},
                                {"autor_id", item.autor},
                                {"autor_nome", autor["nome"]},
                                {"responde_a", item.pedidoId},
                                {"extra", json::object()}});
  item.respostaId = resposta["id"];
  mudou(s);
  return ok({{"vez", true}, {"resposta_id", item.respostaId}});
}

RespostaDoServico EquipesNaConta::Estado::fimDaVez(const Pedido& p, ItemDaFila& item) {
  // A retried end finds its work already done.
  if (item.estado == "feito" || item.estado == "recusado") return ok({{"ok", true}});
  if (item.estado != "rodando") return conflito("Este pedido não está sendo respondido.");
  Sala& s = conversas.at(item.sala);
  const json& c = p.corpo;
  item.fim = c;
  json* resposta = esd::mensagemDe(s, item.respostaId);
  if (c.value("sem_cota", false)) {
    item.estado = "recusado";
    if (json* pedido = esd::mensagemDe(s, item.pedidoId)) (*pedido)["estado"] = "recusado";
    if (resposta) {
      (*resposta)["apagada"] = true;
      (*resposta)["estado"] = "cancelado";
    }
  } else {
    item.estado = "feito";
    if (resposta) {
      (*resposta)["estado"] = "ok";
      (*resposta)["texto"] = c.value("texto", json("")).is_string() ? c.value("texto", "") : std::string();
      if (c.contains("extra") && c["extra"].is_object()) (*resposta)["extra"] = c["extra"];
      if (c.contains("erro") && c["erro"].is_string()) (*resposta)["erro"] = c["erro"];
    }
  }
  mudou(s);
  return ok({{"ok", true}});
}

RespostaDoServico EquipesNaConta::Estado::midiaDaVez(const Pedido& p, ItemDaFila& item) {
  if (item.estado != "rodando") return conflito("Este pedido não está sendo respondido.");
  Sala& s = conversas.at(item.sala);
  const json& c = p.corpo;
  auto bytes = esd::deBase64(c.value("base64", json()));
  const json sha = c.value("sha256", json());
  // The service keeps only what arrived whole: the content id must be the bytes' own.
  if (!bytes || bytes->empty() || !sha.is_string() || esd::sha256(*bytes) != sha.get<std::string>()) {
    ++midiasRecusadas;
    return invalido("O conteúdo não confere com o sha256.");
  }
  const std::string tipo = c.value("tipo", "application/octet-stream");
  const std::string salaId = item.sala;
  const std::string id = guardarAnexo(s, *bytes, tipo);
  midias[id] = {std::move(*bytes), tipo, c.value("nome", ""), salaId};
  return ok({{"fonte", "/zu/equipe/sala/" + salaId + "/anexo?id=" + id}});
}

// ---- holds ----

std::optional<RespostaDoServico> EquipesNaConta::Estado::esperar(
    const std::string& caminho, double segundos, const Pendente& pendente,
    std::function<std::optional<RespostaDoServico>(bool)> pronta) {
  if (auto r = pronta(false)) return r;
  if (segundos <= 0 || !pendente) return pronta(true);
  auto e = std::make_unique<Espera>();
  e->pendente = pendente;
  e->caminho = caminho;
  e->pronta = std::move(pronta);
  e->estado = this;
  const double ms = std::max(1.0, segundos * 1000.0 * fatorDasEsperas);
  e->fonte = g_timeout_add(static_cast<guint>(std::lround(ms)), [](gpointer d) -> gboolean {
    auto* a = static_cast<Espera*>(d);
    a->fonte = 0;
    // Out of the list first: what its answer changes wakes the others, not it.
    std::unique_ptr<Espera> dono;
    auto& esperas = a->estado->esperas;
    for (auto it = esperas.begin(); it != esperas.end(); ++it)
      if (it->get() == a) {
        dono = std::move(*it);
        esperas.erase(it);
        break;
      }
    if (!dono) return G_SOURCE_REMOVE;
    if (dono->pendente->aberta())
      if (std::optional<RespostaDoServico> r = dono->pronta(true)) dono->pendente->responder(*r);
    return G_SOURCE_REMOVE;
  }, e.get());
  esperas.push_back(std::move(e));
  return std::nullopt;
}

void EquipesNaConta::Estado::soltar(Espera* espera) {
  for (auto it = esperas.begin(); it != esperas.end(); ++it) {
    if (it->get() != espera) continue;
    if (espera->fonte) g_source_remove(espera->fonte);
    esperas.erase(it);
    return;
  }
}

void EquipesNaConta::Estado::acordar() {
  // A turn granted while waking changes the room again: one pass at a time,
  // repeated until nothing more is ready.
  if (acordando) {
    deNovo = true;
    return;
  }
  acordando = true;
  do {
    deNovo = false;
    std::vector<Espera*> lista;
    for (auto& e : esperas) lista.push_back(e.get());
    for (Espera* a : lista) {
      if (!a->pendente->aberta()) {
        soltar(a);
        continue;
      }
      std::optional<RespostaDoServico> r = a->pronta(false);
      if (!r) continue;
      Pendente pendente = a->pendente;
      soltar(a);
      pendente->responder(*r);
    }
  } while (deNovo);
  acordando = false;
}

// ---- the test-facing side ----

std::string EquipesNaConta::criarSala(const std::string& equipe, const std::string& tipo, const std::string& nome,
                                      const std::string& criador, std::vector<std::string> membros,
                                      nlohmann::json campos) {
  Estado::Equipe& e = e_->equipes.at(equipe);
  if (!e_->membroDe(e, criador)) throw std::out_of_range("not in the team: " + criador);
  json lista = json::array();
  if (!membros.empty() && std::find(membros.begin(), membros.end(), criador) == membros.end())
    lista.push_back(criador);
  for (const auto& m : membros) lista.push_back(m);
  const std::string id = e_->novoId();
  json registro = {{"id", id},
                   {"tipo", tipo},
                   {"nome", nome},
                   {"descricao", ""},
                   {"equipe_id", equipe},
                   {"membros", lista},
                   {"todos", membros.empty()},
                   {"criada_por", criador},
                   {"criada_em", e_->agora()},
                   {"origem", ""},
                   {"compartilhamento_ativo", true},
                   {"pessoal", false},
                   {"modo", "chat"},
                   {"modelo", ""},
                   {"onde", "nuvem"},
                   {"ajustes", json::object()}};
  if (tipo == "ia") registro["dono_conversa"] = criador;
  for (const auto& [k, v] : campos.items()) registro[k] = v;
  e.salas.push_back(registro);
  Estado::Sala& s = e_->novaSala(registro);
  e_->adicionar(s, {{"tipo", "sistema"},
                    {"texto", e_->nomeDe(criador) + " criou a conversa."},
                    {"criada_em", s.registro.value("criada_em", e_->agora())}});
  e_->mudou(s);
  return id;
}

nlohmann::json& EquipesNaConta::dadosDaSala(const std::string& sala) {
  return e_->salaDoTeste(sala).registro;
}

nlohmann::json EquipesNaConta::postar(const std::string& sala, const std::string& autor, nlohmann::json mensagem) {
  Estado::Sala& s = e_->salaDoTeste(sala);
  const json quem = e_->autorDe(autor);
  if (!mensagem.contains("autor_id")) mensagem["autor_id"] = autor;
  if (!mensagem.contains("autor_nome")) mensagem["autor_nome"] = quem["nome"];
  if (!mensagem.contains("autor_foto")) mensagem["autor_foto"] = quem["foto"];
  json m = e_->adicionar(s, std::move(mensagem));
  e_->mudou(s);
  return m;
}

nlohmann::json& EquipesNaConta::mensagensDaSala(const std::string& sala) {
  return e_->salaDoTeste(sala).mensagens;
}

void EquipesNaConta::mudou(const std::string& sala) {
  e_->mudou(e_->salaDoTeste(sala));
}

std::string EquipesNaConta::anexar(const std::string& sala, const std::string& bytes, const std::string& tipo) {
  return e_->guardarAnexo(e_->salaDoTeste(sala), bytes, tipo);
}

void EquipesNaConta::presenca(const std::string& sala, const std::string& userId, bool digitando,
                              const std::string& estado, int digitandoPor) {
  Estado::Sala& s = e_->salaDoTeste(sala);
  s.presenca[userId] = {digitando, estado, digitandoPor,
                        e_->relogio != 0 ? e_->relogio * 1000 : g_get_real_time() / 1000};
  e_->mudou(s);
}

void EquipesNaConta::naoLidasDaSala(const std::string& sala, const std::string& userId, std::int64_t quantas) {
  Estado::Sala& s = e_->salaDoTeste(sala);
  s.naoLidas[userId] = quantas;
  e_->mudou(s);
}

void EquipesNaConta::silenciar(const std::string& sala, const std::string& userId, bool silenciada) {
  Estado::Sala& s = e_->salaDoTeste(sala);
  s.silenciada[userId] = silenciada;
  e_->mudou(s);
}

std::vector<EquipesNaConta::ItemDaFila> EquipesNaConta::filaDaSala(const std::string& sala) const {
  std::vector<ItemDaFila> r;
  for (const auto& id : e_->salaDoTeste(sala).fila) r.push_back(e_->itens.at(id));
  return r;
}

const EquipesNaConta::ItemDaFila* EquipesNaConta::itemDaFila(const std::string& id) const {
  auto it = e_->itens.find(id);
  return it == e_->itens.end() ? nullptr : &it->second;
}

void EquipesNaConta::pausar(const std::string& item, bool pausado) {
  ItemDaFila& i = e_->itens.at(item);
  if (pausado && i.estado == "na_fila") i.estado = "pausada";
  if (!pausado && i.estado == "pausada") i.estado = "na_fila";
  e_->mudou(e_->salaDoTeste(i.sala));
}

void EquipesNaConta::segurarVez(const std::string& sala, bool segurar) {
  Estado::Sala& s = e_->salaDoTeste(sala);
  s.vezSegura = segurar;
  e_->mudou(s);
}

const std::map<std::string, EquipesNaConta::MidiaRecebida>& EquipesNaConta::midiasRecebidas() const {
  return e_->midias;
}
int EquipesNaConta::midiasRecusadas() const { return e_->midiasRecusadas; }

std::vector<std::int64_t> EquipesNaConta::vistas(const std::string& sala, const std::string& userId) const {
  const auto& v = e_->salaDoTeste(sala).vistas;
  auto it = v.find(userId);
  return it == v.end() ? std::vector<std::int64_t>{} : it->second;
}

void EquipesNaConta::escalaDasEsperas(double fator) { e_->fatorDasEsperas = fator; }

int EquipesNaConta::esperasRetidas(const std::string& prefixo) const {
  int n = 0;
  for (const auto& e : e_->esperas)
    if (e->pendente->aberta() && e->caminho.starts_with(prefixo)) ++n;
  return n;
}

int EquipesNaConta::esperasComCliente(const std::string& prefixo) const {
  int n = 0;
  for (const auto& e : e_->esperas)
    if (e->pendente->clienteEspera() && e->caminho.starts_with(prefixo)) ++n;
  return n;
}

void EquipesNaConta::fotoPublica(const std::string& nome, std::string bytes) {
  e_->fotosPublicas[nome] = std::move(bytes);
}

} // namespace fakes
