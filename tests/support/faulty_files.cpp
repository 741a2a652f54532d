// Fault-injecting file service to come.
