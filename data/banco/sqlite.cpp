#include "data/banco/sqlite.hpp"

#include <sqlite3.h>

#include <utility>

namespace zerezi::sqlite {

namespace {

[[noreturn]] void lancar(sqlite3* bd, int rc) {
  const char* msg = bd ? sqlite3_errmsg(bd) : sqlite3_errstr(rc);
  int codigo = bd ? sqlite3_extended_errcode(bd) : rc;
  // errmsg may describe a later call; keep the code we were handed.
  if ((codigo & 0xff) != (rc & 0xff)) {
    codigo = rc;
    msg = sqlite3_errstr(rc);
  }
  throw Erro(codigo, msg ? msg : "erro do SQLite");
}

} // namespace

// ---- Comando ----

Comando::Comando(sqlite3* bd, std::string_view sql) : bd_(bd) {
  int rc = sqlite3_prepare_v2(bd, sql.data(), int(sql.size()), &st_, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(std::exchange(st_, nullptr));
    lancar(bd, rc);
  }
}

Comando::Comando(Comando&& o) noexcept : bd_(o.bd_), st_(std::exchange(o.st_, nullptr)) {}

Comando& Comando::operator=(Comando&& o) noexcept {
  if (this != &o) {
    sqlite3_finalize(st_);
    bd_ = o.bd_;
    st_ = std::exchange(o.st_, nullptr);
  }
  return *this;
}

Comando::~Comando() { sqlite3_finalize(st_); }

void Comando::falhar(int rc) const { lancar(bd_, rc); }

Comando& Comando::ligar(int i, const Valor& v) {
  int rc = std::visit(
      [&](const auto& x) -> int {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return sqlite3_bind_null(st_, i);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(st_, i, x);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(st_, i, x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return sqlite3_bind_text64(st_, i, x.data(), x.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
          return sqlite3_bind_blob64(st_, i, x.data(), x.size(), SQLITE_TRANSIENT);
        }
      },
      v);
  if (rc != SQLITE_OK) falhar(rc);
  return *this;
}

Comando& Comando::ligar(int i, std::string_view texto) {
  int rc = sqlite3_bind_text64(st_, i, texto.data(), texto.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) falhar(rc);
  return *this;
}

Comando& Comando::ligar(int i, std::int64_t numero) {
  int rc = sqlite3_bind_int64(st_, i, numero);
  if (rc != SQLITE_OK) falhar(rc);
  return *this;
}

Comando& Comando::ligarNulo(int i) {
  int rc = sqlite3_bind_null(st_, i);
  if (rc != SQLITE_OK) falhar(rc);
  return *this;
}

void Comando::ligarTodos(const std::vector<Valor>& valores) {
  for (std::size_t i = 0; i < valores.size(); ++i) ligar(int(i) + 1, valores[i]);
}

bool Comando::passo() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  falhar(rc);
}

void Comando::executar() {
  while (passo()) {
  }
}

void Comando::reiniciar() {
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
}

int Comando::colunas() const { return sqlite3_column_count(st_); }

std::string Comando::nomeDaColuna(int i) const {
  const char* n = sqlite3_column_name(st_, i);
  return n ? n : "";
}

Valor Comando::valor(int i) const {
  switch (sqlite3_column_type(st_, i)) {
  case SQLITE_INTEGER:
    return std::int64_t(sqlite3_column_int64(st_, i));
  case SQLITE_FLOAT:
    return sqlite3_column_double(st_, i);
  case SQLITE_TEXT:
    return texto(i);
  case SQLITE_BLOB: {
    auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st_, i));
    return std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(st_, i));
  }
  default:
    return std::monostate{};
  }
}

// One look at the column's type and no value built on the side: this runs
// for every column of every row of a long list.
void Comando::lerValor(int i, Valor& destino) const {
  switch (sqlite3_column_type(st_, i)) {
  case SQLITE_TEXT: {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    const auto n = std::size_t(sqlite3_column_bytes(st_, i));
    if (auto* s = std::get_if<std::string>(&destino)) s->assign(p, n);
    else destino.emplace<std::string>(p, n);
    return;
  }
  case SQLITE_INTEGER:
    destino = std::int64_t(sqlite3_column_int64(st_, i));
    return;
  case SQLITE_NULL:
    if (!std::holds_alternative<std::monostate>(destino)) destino = std::monostate{};
    return;
  default:
    destino = valor(i);
  }
}

Vista Comando::vista(int i) const {
  switch (sqlite3_column_type(st_, i)) {
  case SQLITE_TEXT: {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    return std::string_view(p, std::size_t(sqlite3_column_bytes(st_, i)));
  }
  case SQLITE_INTEGER:
    return std::int64_t(sqlite3_column_int64(st_, i));
  case SQLITE_FLOAT:
    return sqlite3_column_double(st_, i);
  case SQLITE_BLOB: {
    auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st_, i));
    return std::span<const std::uint8_t>(p, std::size_t(sqlite3_column_bytes(st_, i)));
  }
  default:
    return std::monostate{};
  }
}

std::string Comando::texto(int i) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
  return p ? std::string(p, std::size_t(sqlite3_column_bytes(st_, i))) : std::string();
}

std::int64_t Comando::inteiro(int i) const { return sqlite3_column_int64(st_, i); }

bool Comando::nulo(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }

// ---- ComandoGuardado ----

ComandoGuardado::ComandoGuardado(ComandoGuardado&& o) noexcept
    : c_(std::exchange(o.c_, nullptr)), emUso_(std::exchange(o.emUso_, nullptr)), proprio_(std::move(o.proprio_)) {}

ComandoGuardado::~ComandoGuardado() {
  if (c_ && !proprio_) c_->reiniciar();
  if (emUso_) *emUso_ = false;
}

// ---- Conexao ----

Conexao::Conexao(const std::string& caminho, Modo modo) : caminho_(caminho) {
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (modo) {
  case Modo::somenteLeitura:
    flags |= SQLITE_OPEN_READONLY;
    break;
  case Modo::leituraEEscrita:
    flags |= SQLITE_OPEN_READWRITE;
    break;
  case Modo::criar:
    flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    break;
  }
  int rc = sqlite3_open_v2(caminho.c_str(), &bd_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = bd_ ? sqlite3_errmsg(bd_) : sqlite3_errstr(rc);
    int codigo = bd_ ? sqlite3_extended_errcode(bd_) : rc;
    sqlite3_close_v2(std::exchange(bd_, nullptr));
    throw Erro(codigo, msg);
  }
  sqlite3_extended_result_codes(bd_, 1);
}

Conexao::Conexao(Conexao&& o) noexcept
    : bd_(std::exchange(o.bd_, nullptr)), caminho_(std::move(o.caminho_)), guardados_(std::move(o.guardados_)) {}

Conexao& Conexao::operator=(Conexao&& o) noexcept {
  if (this != &o) {
    guardados_.clear();
    if (bd_) sqlite3_close_v2(bd_);
    bd_ = std::exchange(o.bd_, nullptr);
    caminho_ = std::move(o.caminho_);
    guardados_ = std::move(o.guardados_);
  }
  return *this;
}

Conexao::~Conexao() {
  guardados_.clear();
  if (bd_) sqlite3_close_v2(bd_);
}

void Conexao::fechar() {
  if (!bd_) return;
  guardados_.clear();
  int rc = sqlite3_close(bd_);
  if (rc != SQLITE_OK) {
    Erro erro(sqlite3_extended_errcode(bd_), sqlite3_errmsg(bd_));
    // Statements still open: let SQLite finish the close when they go.
    sqlite3_close_v2(std::exchange(bd_, nullptr));
    throw erro;
  }
  bd_ = nullptr;
}

void Conexao::executar(const std::string& sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(bd_, sql.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    std::string texto = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    throw Erro(sqlite3_extended_errcode(bd_), texto);
  }
}

Comando Conexao::preparar(std::string_view sql) { return Comando(bd_, sql); }

ComandoGuardado Conexao::guardado(std::string_view sql) {
  for (auto& g : guardados_) {
    if (g->sql != sql) continue;
    if (g->emUso) return ComandoGuardado(std::make_unique<Comando>(bd_, sql));
    g->emUso = true;
    return ComandoGuardado(&g->comando, &g->emUso);
  }
  auto& g = guardados_.emplace_back(std::make_unique<Guardado>(Guardado{std::string(sql), Comando(bd_, sql)}));
  g->emUso = true;
  return ComandoGuardado(&g->comando, &g->emUso);
}

std::string Conexao::primeiroTexto(std::string_view sql) {
  auto c = preparar(sql);
  if (!c.passo() || c.colunas() == 0) return {};
  return c.texto(0);
}

std::int64_t Conexao::primeiroInteiro(std::string_view sql) {
  auto c = preparar(sql);
  if (!c.passo() || c.colunas() == 0) return 0;
  return c.inteiro(0);
}

int Conexao::mudancas() const { return sqlite3_changes(bd_); }

bool Conexao::emTransacao() const { return sqlite3_get_autocommit(bd_) == 0; }

// ---- Transacao ----

Transacao::Transacao(Conexao& c, TipoDeTransacao tipo) : c_(c) {
  switch (tipo) {
  case TipoDeTransacao::adiada:
    c_.executar("BEGIN");
    break;
  case TipoDeTransacao::imediata:
    c_.executar("BEGIN IMMEDIATE");
    break;
  case TipoDeTransacao::exclusiva:
    c_.executar("BEGIN EXCLUSIVE");
    break;
  }
}

Transacao::~Transacao() {
  if (ativa_ && sqlite3_get_autocommit(c_.bruto()) == 0) sqlite3_exec(c_.bruto(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transacao::confirmar() {
  c_.executar("COMMIT");
  ativa_ = false;
}

std::string literal(std::string_view texto) {
  std::string s = "'";
  for (char ch : texto) {
    if (ch == '\'') s += '\'';
    s += ch;
  }
  return s + "'";
}

} // namespace zerezi::sqlite
