// Opening and closing the provider behind a connection string.
#include "connection.h"

#include "database_errors.h"

namespace kelvane {

void Connection::Open() {
  if (provider_) return;
  provider_ = Provider::open(files_, connection_string_, use_);
}

void Connection::Close() { provider_.reset(); }

Provider& Connection::provider() {
  if (!provider_) throw DatabaseError("the database connection is not open");
  return *provider_;
}

void Connection::drop_loaded_tables() {
  if (provider_) provider_->drop_loaded_tables();
}

}  // namespace kelvane
